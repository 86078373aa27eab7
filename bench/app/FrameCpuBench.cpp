// CPU of one frame of the full screen (1080 x 1920, scale 1) with N response buttons: the frame
// loop's step, the renderer's walk of the scene and ImGui's draw lists, without drawing them
// (RasterizeBench.cpp draws them on the CPU; the window-bench script times whole processes).
#include "PreviewFrames.h"

#include <benchmark/benchmark.h>

namespace orvane {
namespace {

void BM_FrameOfTheFullScreen(benchmark::State& state) {
    preview::PreviewFrames frames(static_cast<int>(state.range(0)));
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    frames.atlas().GetTexDataAsAlpha8(&pixels, &width, &height);
    frames.Step(); // first frame: starts, text layouts
    for (auto _ : state)
        frames.Step();
}
BENCHMARK(BM_FrameOfTheFullScreen)->Arg(0)->Arg(40)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvane
