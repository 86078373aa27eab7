// CPU of drawing one full-screen frame (1080 x 1920, scale 1) with N response buttons on the CPU:
// ImGui's draw data of the preview screen rasterised over a background into a private buffer,
// every row of it (BM_RasterizeFullScreen), or with one button's colour changed from the frame
// before, as a press shows it, so that only the rows it crosses are drawn again
// (BM_RasterizeOneButtonChanged).
#include "PreviewFrames.h"
#include "app/render/SoftwareRasterizer.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace orvane {
namespace {

// The preview screen's draw data and a target for it.
class RasterizedScreen {
public:
    explicit RasterizedScreen(int buttons) : _frames(buttons) {
        unsigned char* texels = nullptr;
        int width = 0;
        int height = 0;
        _frames.atlas().GetTexDataAsAlpha8(&texels, &width, &height);
        _fontTexture = {SoftwareTexture::Format::Coverage8, width, height, width, texels};
        _frames.atlas().SetTexID(&_fontTexture);
        _frames.Step(); // first frame: starts, text layouts
        _frames.Step();
    }

    ImDrawData& data() { return *ImGui::GetDrawData(); }
    const PixelTarget& target() const { return _target; }
    uint32_t* pixels() { return _pixels.data(); }

private:
    using PreviewFrames = preview::PreviewFrames;
    PreviewFrames _frames;
    SoftwareTexture _fontTexture;
    std::vector<uint32_t> _pixels =
        std::vector<uint32_t>(size_t{PreviewFrames::kWidth} * PreviewFrames::kHeight);
    PixelTarget _target{_pixels.data(), PreviewFrames::kWidth, PreviewFrames::kHeight,
                        PreviewFrames::kWidth * 4};
};

constexpr uint32_t kBackground = 0x202124;

void BM_RasterizeFullScreen(benchmark::State& state) {
    RasterizedScreen screen(static_cast<int>(state.range(0)));
    SoftwareRasterizer rasterizer;
    for (auto _ : state) {
        rasterizer.Invalidate();
        rasterizer.Draw(screen.data(), screen.target(), kBackground);
        benchmark::DoNotOptimize(screen.pixels());
        benchmark::ClobberMemory();
    }
    state.counters["triangles"] = static_cast<double>(screen.data().TotalIdxCount / 3);
}
BENCHMARK(BM_RasterizeFullScreen)->Arg(0)->Arg(40)->Unit(benchmark::kMicrosecond);

void BM_RasterizeOneButtonChanged(benchmark::State& state) {
    RasterizedScreen screen(static_cast<int>(state.range(0)));
    // The vertices of the first button's face: opaque, within its box (canvas (40, 1680) down to
    // (520, 1530), y up; the window's y runs down from 1920).
    std::vector<ImDrawVert*> face;
    const ImDrawData& data = screen.data();
    for (int n = 0; n < data.CmdListsCount; ++n)
        for (ImDrawVert& vertex : data.CmdLists[n]->VtxBuffer)
            if (vertex.pos.x > 41 && vertex.pos.x < 519 && vertex.pos.y > 241 && vertex.pos.y < 389 &&
                vertex.col >> 24 == 0xFF)
                face.push_back(&vertex);
    SoftwareRasterizer rasterizer;
    rasterizer.Draw(screen.data(), screen.target(), kBackground);
    int rows = 0;
    for (auto _ : state) {
        for (ImDrawVert* vertex : face)
            vertex->col ^= 0x00303030; // pressed, released, pressed...
        rasterizer.Draw(screen.data(), screen.target(), kBackground);
        rows = 0;
        for (const SoftwareRasterizer::RowRange& range : rasterizer.drawnRows())
            rows += range.y1 - range.y0;
        benchmark::DoNotOptimize(screen.pixels());
        benchmark::ClobberMemory();
    }
    state.counters["vertices changed"] = static_cast<double>(face.size());
    state.counters["rows drawn"] = rows;
}
BENCHMARK(BM_RasterizeOneButtonChanged)->Arg(40)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvane
