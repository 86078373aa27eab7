// CPU of drawing one full-screen frame (1080 x 1920, scale 1) with N response buttons on the CPU:
// clearing the target and rasterising ImGui's draw data of the preview screen into it.
#include "PreviewScene.h"
#include "app/render/FontSet.h"
#include "app/render/SceneRenderer.h"
#include "app/render/SoftwareRasterizer.h"
#include "platform/runtime/FrameLoop.h"

#include <benchmark/benchmark.h>
#include <imgui.h>
#include <vector>

namespace orvane {
namespace {

void BM_RasterizeFullScreen(benchmark::State& state) {
    constexpr int kWidth = 1080;
    constexpr int kHeight = 1920;
    ImFontAtlas atlas;
    FontSet fonts(FontFiles::Locate({}), atlas);
    ImGui::CreateContext(&atlas);
    fonts.Rebuild(1.0f);
    unsigned char* texels = nullptr;
    int width = 0;
    int height = 0;
    atlas.GetTexDataAsAlpha8(&texels, &width, &height);
    const SoftwareTexture fontTexture{SoftwareTexture::Format::Coverage8, width, height, width, texels};
    atlas.SetTexID(const_cast<SoftwareTexture*>(&fontTexture));
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = {kWidth, kHeight};
    io.DeltaTime = 1.0f / 60;
    io.FontDefault = fonts.DefaultFont();
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    {
        Scene scene;
        RealClock clock;
        MainThreadQueue queue;
        FrameLoop loop(scene, clock, queue);
        SceneRenderer renderer(scene, fonts);
        renderer.SetCanvas(preview::BuildPreviewScene(
            scene,
            {.buttonCount = static_cast<int>(state.range(0)), .dialog = false, .dropdownOpen = false}));
        loop.SetRenderer([&] {
            ImGui::NewFrame();
            renderer.Draw({kWidth, kHeight});
            ImGui::Render();
        });
        loop.Step(); // first frame: starts, text layouts
        loop.Step();
        const ImDrawData& data = *ImGui::GetDrawData();
        std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
        const PixelTarget target{pixels.data(), kWidth, kHeight, kWidth * 4};
        SoftwareRasterizer rasterizer;
        for (auto _ : state) {
            rasterizer.Clear(target, 0x202124);
            rasterizer.Draw(data, target);
            benchmark::DoNotOptimize(pixels.data());
            benchmark::ClobberMemory();
        }
        state.counters["triangles"] = static_cast<double>(data.TotalIdxCount / 3);
    }
    ImGui::DestroyContext();
}
BENCHMARK(BM_RasterizeFullScreen)->Arg(0)->Arg(40)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvane
