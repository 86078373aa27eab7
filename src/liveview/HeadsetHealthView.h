#pragma once

#include "liveview/HeadsetHealth.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Geometry.h"

namespace orvane {

class Image;
class Text;

// The health on one headset button: `statusDot` coloured by reach (hidden until the first poll),
// `statusText` saying why a headset is not reachable ("No answer", "Login refused", "Bad
// address"), and for a reachable one `batteryIcon` (charging or on power: the charging battery;
// unknown: the unknown battery) with `batteryText` ("87%", empty when unknown). The texts take the
// colour of the button's name (SetTextColor), so they read on the light and the selected dark
// button alike. Lives on the button template; main thread.
class HeadsetHealthView final : public Component {
public:
    Ref<Image> statusDot;
    Ref<Text> statusText;
    Ref<Image> batteryIcon;
    Ref<Text> batteryText;
    Color reachableColor{0.16f, 0.68f, 0.33f, 1};
    Color loginRefusedColor{0.93f, 0.55f, 0.09f, 1};
    Color silentColor{0.55f, 0.58f, 0.61f, 1};

    void Show(const HeadsetHealth& health);
    const HeadsetHealth& shown() const { return _shown; }
    void SetTextColor(Color color);

    void VisitReferences(ReferenceVisitor& visit) override {
        visit(statusDot);
        visit(statusText);
        visit(batteryIcon);
        visit(batteryText);
    }

private:
    HeadsetHealth _shown;
};

} // namespace orvane
