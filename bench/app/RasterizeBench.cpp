// CPU of drawing one full-screen frame (1080 x 1920, scale 1) with N response buttons on the CPU:
// clearing the target and rasterising ImGui's draw data of the preview screen into it.
#include "PreviewFrames.h"
#include "app/render/SoftwareRasterizer.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace orvane {
namespace {

void BM_RasterizeFullScreen(benchmark::State& state) {
    using preview::PreviewFrames;
    PreviewFrames frames(static_cast<int>(state.range(0)));
    unsigned char* texels = nullptr;
    int width = 0;
    int height = 0;
    frames.atlas().GetTexDataAsAlpha8(&texels, &width, &height);
    const SoftwareTexture fontTexture{SoftwareTexture::Format::Coverage8, width, height, width, texels};
    frames.atlas().SetTexID(const_cast<SoftwareTexture*>(&fontTexture));
    frames.Step(); // first frame: starts, text layouts
    frames.Step();
    const ImDrawData& data = *ImGui::GetDrawData();
    std::vector<uint32_t> pixels(static_cast<size_t>(PreviewFrames::kWidth) * PreviewFrames::kHeight);
    const PixelTarget target{pixels.data(), PreviewFrames::kWidth, PreviewFrames::kHeight,
                             PreviewFrames::kWidth * 4};
    SoftwareRasterizer rasterizer;
    for (auto _ : state) {
        rasterizer.Clear(target, 0x202124);
        rasterizer.Draw(data, target);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["triangles"] = static_cast<double>(data.TotalIdxCount / 3);
}
BENCHMARK(BM_RasterizeFullScreen)->Arg(0)->Arg(40)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvane
