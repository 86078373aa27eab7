#include "platform/ui/Keyboard.h"

#include "platform/ui/SceneService.h"

namespace orvane {
namespace {

bool Named(char key) {
    return (key >= 'a' && key <= 'z') || (key >= '0' && key <= '9');
}

} // namespace

Keyboard& Keyboard::Of(Scene& scene) {
    return SceneService<Keyboard>(scene);
}

void Keyboard::Press(char key) {
    if (Named(key))
        _downInFrame[static_cast<unsigned char>(key)] = scene().frameCount() + 1;
}

bool Keyboard::GetKeyDown(char key) const {
    if (!Named(key))
        return false;
    const uint64_t frame = _downInFrame[static_cast<unsigned char>(key)];
    return frame != 0 && frame == scene().frameCount();
}

} // namespace orvane
