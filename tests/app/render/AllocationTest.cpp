// The scene walk runs every drawn frame: once its list has grown to the scene's size it must not
// allocate. Counts every allocation of the process around a rebuild.
#include "RenderTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

namespace {
// Atomic because the replaced operator serves every thread of the process.
std::atomic<size_t> gAllocations{0};
}

// The default array form of new calls this one, so arrays are counted too.
void* operator new(size_t size) {
    ++gAllocations;
    // malloc(0) may return null, which would look like running out of memory, so an empty request
    // asks for one byte.
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
// Memory now comes from malloc, so both forms of delete must hand it to free.
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, size_t) noexcept {
    std::free(memory);
}

namespace orvane {
namespace {

TEST(DisplayListAllocation, RebuildingAnUnchangedBoardAllocatesNothing) {
    testing::CanvasWorld world;
    RectTransform& area = world.Box("Area", {0, 0}, {1000, 1400});
    area.gameObject().AddComponent<CanvasGroup>().alpha = 0.9f;
    auto& scroll = area.gameObject().AddComponent<ScrollRect>();
    RectTransform& content = world.Box("Content", {0, 0}, {1000, 4000}, &area.gameObject());
    scroll.content = content;
    for (int i = 0; i < 40; ++i) {
        RectTransform& button =
            world.Box("Button", {0, 1900.0f - 100 * static_cast<float>(i)}, {400, 90}, &content.gameObject());
        button.gameObject().AddComponent<Image>();
        button.gameObject().AddComponent<Button>();
        world.Box("Label", {0, 0}, {400, 90}, &button.gameObject()).gameObject().AddComponent<Text>().text =
            "Response " + std::to_string(i);
    }
    // The first build grows the list and stays outside the count.
    world.Build();
    const size_t before = gAllocations;
    for (int frame = 0; frame < 10; ++frame)
        world.Build();
    // Ten rebuilds are compared as one difference, so a single allocation in any of them fails the
    // test.
    EXPECT_EQ(gAllocations - before, 0u);
    // The canvas, then the area and the content, then 40 buttons with 40 labels: 83 items. Rows
    // scrolled out of the 1400-high area are still listed.
    EXPECT_EQ(world.list.items().size(), 1u + 2 + 80);
}

} // namespace
} // namespace orvane
