/*
 * Finds a window by its title in the X server's window tree, reads its pixels back and writes them
 * as a PNG. Each step needs the one before it, and a failed step throws. The display and the image
 * are held by smart pointers, so they are released on those paths too, the image before the
 * display it came from.
 */
#include "ShownWindow.h"

#include "app/render/Screenshot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <bit>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::preview {
namespace {

struct CloseDisplay {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
struct DestroyImage {
    // XDestroyImage is a macro, so it needs this wrapper to serve as a deleter.
    void operator()(XImage* image) const { XDestroyImage(image); }
};

// The first window below `parent`, depth first, whose name is `title`; 0 when there is none.
Window FindWindow(Display* display, Window parent, std::string_view title) {
    // The parent itself is tested before its children, by its whole name. Xlib allocates the name,
    // so the comparison is stored before the name is freed.
    char* name = nullptr;
    if (XFetchName(display, parent, &name) && name) {
        const bool found = title == name;
        XFree(name);
        if (found)
            return parent;
    }
    Window root = 0, ofParent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &ofParent, &children, &count))
        return 0;
    Window found = 0;
    // Stops at the first match, leaving later siblings unvisited.
    for (unsigned i = 0; i < count && !found; ++i)
        found = FindWindow(display, children[i], title);
    if (children)
        XFree(children);
    return found;
}

} // namespace

void SaveShownWindow(std::string_view title, const std::filesystem::path& path) {
    const std::unique_ptr<Display, CloseDisplay> display(XOpenDisplay(nullptr));
    if (!display)
        throw std::runtime_error("no X display to read the window from");
    const Window window = FindWindow(display.get(), DefaultRootWindow(display.get()), title);
    XWindowAttributes attributes{};
    if (!window || !XGetWindowAttributes(display.get(), window, &attributes))
        throw std::runtime_error("no window named \"" + std::string(title) + "\" on the X display");
    const std::unique_ptr<XImage, DestroyImage> image(
        XGetImage(display.get(), window, 0, 0, static_cast<unsigned>(attributes.width),
                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap));
    if (!image)
        throw std::runtime_error("cannot read the window's pixels from the X display");
    const int width = attributes.width, height = attributes.height;
    // A channel's bits in a pixel, scaled to 0..255.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        // A zero mask has no lowest set bit to shift by and would end in a division by zero.
        if (mask == 0)
            return uint8_t{0};
        const int shift = std::countr_zero(mask);
        // Dividing by the largest value the mask can hold maps full intensity to 255: with mask
        // 0xF800 the shift is 11 and the maximum 31, so 16 becomes 16 * 255 / 31 = 131.
        return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / (mask >> shift));
    };
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image.get(), x, y);
            uint8_t* out =
                &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
            out[0] = channel(pixel, image->red_mask);
            out[1] = channel(pixel, image->green_mask);
            out[2] = channel(pixel, image->blue_mask);
        }
    // Rows are packed without padding, so the stride is three bytes per pixel.
    SaveRgbPng(path, rgb.data(), width, height, width * 3);
}

} // namespace orvane::preview
