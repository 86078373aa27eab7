#pragma once

#include "platform/runtime/Component.h"

#include <array>
#include <cstdint>

namespace orvane {

class Scene;

// The keys that went down for the current frame, for components that answer a key. The window
// records each press of a letter or digit key (not its repeats) as it arrives; GetKeyDown is true
// for that key during the next frame only. Keys are named by their lower-case letter or digit;
// any other name never reads as down. Main thread only.
//
//   if (Keyboard::Of(scene()).GetKeyDown('d')) ...
class Keyboard final : public Component {
public:
    // The scene's keyboard service (made on first use).
    static Keyboard& Of(Scene& scene);

    void Press(char key);
    bool GetKeyDown(char key) const;

private:
    // The frame in which each key reads as down (0: none), by its ASCII code.
    std::array<uint64_t, 128> _downInFrame{};
};

} // namespace orvane
