// The video texture on the CPU renderer's picture storage: pictures are copied only when new,
// rows come out packed whatever the decoder's stride, and malformed pictures show nothing.
#include "app/render/VideoTexture.h"

#include "app/render/SoftwarePictureTexture.h"
#include "platform/media/VideoFrame.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// A width × height picture whose rows are `stride` bytes apart; texel (x, y) is (x, y, 7, 255)
// and the padding after each row is 0xEE.
VideoFrame Picture(int width, int height, int stride) {
    VideoFrame frame{width, height, stride, 0,
                     std::vector<uint8_t>(static_cast<size_t>(stride) * height, 0xEE)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* texel = frame.rgba.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
            texel[0] = static_cast<uint8_t>(x);
            texel[1] = static_cast<uint8_t>(y);
            texel[2] = 7;
            texel[3] = 255;
        }
    return frame;
}

TEST(VideoTexture, CopiesANewPictureOncePackedAndKeepsShowingIt) {
    VideoTexture texture(std::make_unique<SoftwarePictureTexture>());
    const VideoFrame picture = Picture(3, 2, 16); // 4 bytes of padding a row

    const auto shown = texture.Show(&picture, 1);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->size.x, 3);
    EXPECT_EQ(shown->size.y, 2);
    const auto* sampled = static_cast<const SoftwareTexture*>(shown->id);
    ASSERT_EQ(sampled->format, SoftwareTexture::Format::Rgba8);
    ASSERT_EQ(sampled->stride, 12);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const uint8_t* texel = sampled->pixels + y * sampled->stride + x * 4;
            EXPECT_EQ(texel[0], x);
            EXPECT_EQ(texel[1], y);
            EXPECT_EQ(texel[2], 7);
        }

    // The same picture again costs nothing; the decoder may reuse its frame meanwhile.
    EXPECT_TRUE(texture.Show(&picture, 1));
    EXPECT_EQ(texture.uploads(), 1u);
    const VideoFrame next = Picture(4, 4, 16);
    ASSERT_TRUE(texture.Show(&next, 2));
    EXPECT_EQ(texture.uploads(), 2u);
}

TEST(VideoTexture, MalformedOrClearedPicturesShowNothing) {
    const VideoFrame good = Picture(4, 4, 16);
    VideoFrame shortRows = Picture(4, 4, 16);
    shortRows.stride = 8; // rows narrower than the picture
    VideoFrame truncated = Picture(4, 4, 16);
    truncated.rgba.resize(40);
    VideoFrame empty = Picture(4, 4, 16);
    empty.width = 0;
    const VideoFrame* cases[] = {&shortRows, &truncated, &empty, nullptr};
    for (const VideoFrame* bad : cases) {
        VideoTexture texture(std::make_unique<SoftwarePictureTexture>());
        ASSERT_TRUE(texture.Show(&good, 1));
        EXPECT_FALSE(texture.Show(bad, 2));
        EXPECT_EQ(texture.uploads(), 1u);
    }
}

TEST(RendererChoice, NamesRoundTripAndUnknownNamesAreRefused) {
    for (const RendererChoice choice :
         {RendererChoice::Auto, RendererChoice::OpenGl, RendererChoice::Software})
        EXPECT_EQ(ParseRendererChoice(RendererChoiceName(choice)), choice);
    EXPECT_FALSE(ParseRendererChoice("OpenGL"));
    EXPECT_FALSE(ParseRendererChoice(""));
    EXPECT_EQ(ResolveRendererChoice(RendererChoice::Software), RendererKind::Software);
    EXPECT_EQ(ResolveRendererChoice(RendererChoice::OpenGl), RendererKind::OpenGl);
}

} // namespace
} // namespace orvane
