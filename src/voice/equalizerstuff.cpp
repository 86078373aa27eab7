#include "voice/equalizerstuff.h"

#include "platform/audio/AudioOutput.h"
#include "platform/device/Log.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <array>
#include <cmath>

namespace orvane {

// The last two spectrum values are not drawn.
constexpr size_t kValuesDrawn = 254;

void equalizerstuff::Update() {
    std::array<float, kSpectrumSize> spectrum{};
    AudioOutput::Shared()->GetSpectrumData(spectrum);
    if (bars.empty())
        throw NullReferenceError("equalizerstuff has no bars");
    RectTransform* rect = bars.front()->GetComponent<RectTransform>();
    if (rect == nullptr)
        throw NullReferenceError("the first bar '" + bars.front()->name() + "' has no RectTransform");
    for (size_t k = 0; k < kValuesDrawn; ++k) {
        const float height = std::abs(std::log(spectrum[k] + 10.0f));
        // Height is the anchors' span plus sizeDelta.y: change only the latter.
        rect->sizeDelta.y += height - rect->rect().height;
        log::Verbose("{}", height);
    }
}

} // namespace orvane
