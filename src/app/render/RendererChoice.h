#pragma once

#include <optional>
#include <string_view>

namespace orvane {

// What draws the window: OpenGL 3, or the CPU (SoftwareRasterizer into the window's surface).
enum class RendererKind { OpenGl, Software };

// The operator's choice of renderer. Auto takes OpenGL where the display can render directly
// (a GPU driver), and the CPU where GL would be Mesa's software rasteriser anyway: drawing
// ImGui's few flat shapes ourselves costs a fraction of its CPU, and leaves its 50 MB compiler
// library unloaded (see docs/rendering.md).
enum class RendererChoice { Auto, OpenGl, Software };

// "OpenGL" or "CPU", for logs and reports.
std::string_view RendererKindName(RendererKind kind);

// The choice's name on the command line: "auto", "opengl", "software"; and back.
std::string_view RendererChoiceName(RendererChoice choice);
std::optional<RendererChoice> ParseRendererChoice(std::string_view name);

// The renderer Auto stands for here, from SDL's video driver (call after SDL's video starts):
// software when LIBGL_ALWAYS_SOFTWARE asks for it; on X11 when the server offers no direct
// rendering (neither DRI3 nor DRI2: Xvfb, a remote display), on Wayland when no GPU render node
// can be opened; OpenGL otherwise.
RendererKind ResolveRendererChoice(RendererChoice choice);

} // namespace orvane
