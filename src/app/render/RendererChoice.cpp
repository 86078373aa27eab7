/*
 * Translates the renderer choice to and from its command-line name, and settles which renderer
 * runs on this machine. An explicit choice is returned without a probe. Auto asks the environment
 * first, then runs the probe that suits SDL's current video driver, and takes the CPU for a driver
 * not named here. The probes close what they open, so no state is kept between calls.
 */
#include "app/render/RendererChoice.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace orvane {

namespace {

constexpr std::array<std::pair<RendererChoice, std::string_view>, 3> kNames{{
    {RendererChoice::Auto, "auto"},
    {RendererChoice::OpenGl, "opengl"},
    {RendererChoice::Software, "software"},
}};

// Unset, empty and exactly "0" mean no; another value, even "false", means yes.
bool SoftwareGlRequested() {
    const char* value = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    return value && *value && std::string_view(value) != "0";
}

// Whether the X server lets clients render on its GPU (DRI3 or DRI2); Mesa uses its software
// rasteriser where it does not.
bool XServerRendersDirectly() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    int opcode = 0;
    int event = 0;
    int error = 0;
    const bool direct = XQueryExtension(display, "DRI3", &opcode, &event, &error) ||
                        XQueryExtension(display, "DRI2", &opcode, &event, &error);
    XCloseDisplay(display);
    return direct;
}

// Tries renderD128 to renderD135 for reading and writing, so a node that exists but denies this
// user does not count.
bool RenderNodeOpens() {
    for (int node = 128; node < 136; ++node) {
        const std::string path = "/dev/dri/renderD" + std::to_string(node);
        if (const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC); fd >= 0) {
            close(fd);
            return true;
        }
    }
    return false;
}

} // namespace

std::string_view RendererKindName(RendererKind kind) {
    return kind == RendererKind::OpenGl ? "OpenGL" : "CPU";
}

std::string_view RendererChoiceName(RendererChoice choice) {
    for (const auto& [value, name] : kNames)
        if (value == choice)
            return name;
    return "auto";
}

// The match is exact and case-sensitive: "OpenGL" gives nullopt.
std::optional<RendererChoice> ParseRendererChoice(std::string_view name) {
    for (const auto& [value, known] : kNames)
        if (known == name)
            return value;
    return std::nullopt;
}

RendererKind ResolveRendererChoice(RendererChoice choice) {
    if (choice != RendererChoice::Auto)
        return choice == RendererChoice::OpenGl ? RendererKind::OpenGl : RendererKind::Software;
    if (SoftwareGlRequested())
        return RendererKind::Software;
    // Null until SDL's video has started; the empty name then matches no driver below and Auto
    // ends at Software.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view video = driver ? driver : "";
    if (video == "x11")
        return XServerRendersDirectly() ? RendererKind::OpenGl : RendererKind::Software;
    if (video == "wayland" || video == "kmsdrm")
        return RenderNodeOpens() ? RendererKind::OpenGl : RendererKind::Software;
    return RendererKind::Software;
}

} // namespace orvane
