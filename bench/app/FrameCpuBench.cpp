// CPU of one frame of the full screen (1080 x 1920, scale 1) with N response buttons: the frame
// loop's step, the renderer's walk of the scene and ImGui's draw lists, without the GL driver
// that rasterises them (the software renderer's share is in the window-bench script's figure).
#include "PreviewScene.h"
#include "app/render/FontSet.h"
#include "app/render/SceneRenderer.h"
#include "platform/runtime/FrameLoop.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

namespace orvane {
namespace {

void BM_FrameOfTheFullScreen(benchmark::State& state) {
    ImFontAtlas atlas;
    FontSet fonts(FontFiles::Locate({}), atlas);
    ImGui::CreateContext(&atlas);
    fonts.Rebuild(1.0f);
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = {1080, 1920};
    io.DeltaTime = 1.0f / 60;
    io.FontDefault = fonts.DefaultFont();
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
            renderer.Draw({1080, 1920});
            ImGui::Render();
        });
        loop.Step(); // first frame: starts, text layouts
        for (auto _ : state)
            loop.Step();
    }
    ImGui::DestroyContext();
}
BENCHMARK(BM_FrameOfTheFullScreen)->Arg(0)->Arg(40)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvane
