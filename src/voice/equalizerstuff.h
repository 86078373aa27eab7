#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

#include <vector>

namespace orvane {

class GameObject;

// The spectrum bar: every frame it reads the 256 spectrum values of the output mix and, for the
// first 254 in turn, sets the height of the first bar's rectangle to |ln(value + 10)| (keeping its
// width) and writes that height to the log, so each frame ends with the height for value 253.
// Silence gives ln 10. Those 254 lines a frame go to the log's most verbose level, so the default
// log level stays readable. A missing first bar ends the frame's step with an error line.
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
};

} // namespace orvane
