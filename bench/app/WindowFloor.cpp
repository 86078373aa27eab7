// orvane-window-floor: the CPU of a frame of the window with nothing on its canvas (the clear,
// an empty ImGui frame and the present), drawn back to back: what every frame costs before the
// scene draws anything, with the same GL driver and settings as orvane-talk's window. With
// --backdrop the canvas has the operator screen's opaque backdrop over the whole window, which
// the renderer turns into the clear: the figure should not move. --renderer=NAME picks what
// draws (auto, opengl, software; default auto, as orvane-talk).
//
//   orvane-window-floor [--renderer=NAME] [--backdrop] [WIDTH HEIGHT [FRAMES]]   (default 1080 1920 300)
#include "app/render/SceneRenderer.h"
#include "app/render/Window.h"
#include "platform/device/ProcessCpuTime.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    using namespace orvane;
    try {
        RendererChoice choice = RendererChoice::Auto;
        constexpr std::string_view kRendererOption = "--renderer=";
        if (argc > 1 && std::string_view(argv[1]).starts_with(kRendererOption)) {
            const auto parsed = ParseRendererChoice(std::string_view(argv[1]).substr(kRendererOption.size()));
            if (!parsed) {
                std::fprintf(stderr, "orvane-window-floor: --renderer= takes auto, opengl or software\n");
                return 2;
            }
            choice = *parsed;
            --argc, ++argv;
        }
        const bool backdrop = argc > 1 && std::string_view(argv[1]) == "--backdrop";
        if (backdrop)
            --argc, ++argv;
        const int width = argc > 2 ? std::stoi(argv[1]) : 1080;
        const int height = argc > 2 ? std::stoi(argv[2]) : 1920;
        const int frames = argc > 3 ? std::stoi(argv[3]) : 300;
        if (width < 320 || height < 320 || frames < 3) {
            std::fprintf(stderr,
                         "usage: orvane-window-floor [--renderer=NAME] [--backdrop] [WIDTH HEIGHT [FRAMES]] "
                         "(320 pixels up, 3 frames up)\n");
            return 2;
        }
        Scene scene;
        RealClock clock;
        MainThreadQueue queue;
        FrameLoop loop(scene, clock, queue);
        Window window({.title = "Orvane Talk window floor",
                       .width = width,
                       .height = height,
                       .fontFolders = {},
                       .renderer = choice});
        SceneRenderer renderer(scene, window.fonts());
        GameObject& canvas = scene.CreateGameObject("Canvas");
        canvas.AddComponent<RectTransform>();
        if (backdrop)
            canvas.AddComponent<Image>().color = {0.07f, 0.08f, 0.09f, 1};
        renderer.SetCanvas(canvas);
        window.AddBusyProbe([] { return true; }); // every frame drawn, back to back
        int drawn = 0;
        double cpuStart = 0;
        window.SetAfterDraw([&] {
            window.RedrawAll(); // the floor of a frame drawn in full
            if (++drawn == 2)
                cpuStart = ProcessCpuSeconds(); // after start-up and the first font upload
            if (drawn < frames)
                return;
            std::printf("cpu per frame of an empty canvas%s: %.3f ms over %d frames (%dx%d, %s)\n",
                        backdrop ? " with its backdrop" : "",
                        (ProcessCpuSeconds() - cpuStart) * 1000 / (drawn - 2), drawn - 2, width, height,
                        RendererKindName(window.renderer()).data());
            window.Close();
        });
        window.Run({loop, scene, queue, clock}, renderer);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "orvane-window-floor: %s\n", failure.what());
        return 1;
    }
    return 0;
}
