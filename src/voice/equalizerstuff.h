#pragma once

#include "platform/runtime/Clock.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace orvane {

class GameObject;

// The spectrum bar: every frame it reads the 256 spectrum values of the output mix and, for the
// first 254 in turn, sets the height of the first bar's rectangle to |ln(value + 10)| (keeping its
// width), so each frame ends with the height for value 253. Silence gives ln 10. The heights go to
// the log's most verbose level, at most one line a second: the frames since the last line, their
// lowest and highest height, and the 254 heights of the frame that writes it (254 lines a frame
// would bury everything else). A missing first bar ends the frame's step with an error line.
//
// Main thread only.
class equalizerstuff : public Component {
public:
    // Scene data; only the first one is driven.
    std::vector<Ref<GameObject>> bars;

    void Update() override;

    void VisitReferences(ReferenceVisitor& visit) override {
        for (Ref<GameObject>& bar : bars)
            visit(bar);
    }

private:
    void LogHeights(std::span<const float> heights);

    std::optional<Duration> _lastLogged;
    int _framesUnlogged = 0;
    float _lowest = std::numeric_limits<float>::max();
    float _highest = 0;
};

} // namespace orvane
