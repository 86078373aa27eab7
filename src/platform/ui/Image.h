#pragma once

#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace orvane {

// A rectangle filled with `color`, or a sprite (icon glyph or texture) tinted by it.
//
//   buttonIcon->sprite = stopSprite;
class Image final : public Graphic {
public:
    Sprite sprite;
    // Fit the sprite inside the rectangle keeping its proportions, instead of stretching it.
    bool preserveAspect = false;
};

} // namespace orvane
