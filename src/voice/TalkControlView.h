#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Geometry.h"

#include <string_view>

namespace orvane {

class ActiveAudioIndicatorController;
class GameObject;
class Image;
class Text;

// The look of the push-to-talk control, from the microphone's state and whether it is held
// (Pressed and Released, bound to the control's hold events):
//
// - a usable microphone, released: `idleColor`, "Hold to talk", the microphone icon;
// - a usable microphone, held: `onAirColor`, "Talking…", the level meter (`meter`) shown, and
//   the talking indicator (`indicator`) shown from the press until the release;
// - no microphone: `disabledColor`, dimmed text and the crossed-out icon, and the reason:
//   "No microphone found" (no capture device opens) or "Microphone not allowed" (the
//   permission is refused). A press still goes to the voice holder, which asks for the
//   permission again, so a microphone that comes later works.
//
// Main thread only.
class TalkControlView : public Component {
public:
    static constexpr std::string_view kIdleText = "Hold to talk";
    static constexpr std::string_view kOnAirText = "<b>Talking…</b>";
    static constexpr std::string_view kNoMicrophoneText = "No microphone found";
    static constexpr std::string_view kNotAllowedText = "Microphone not allowed";

    Ref<Image> background;
    Ref<Text> label;
    Ref<Image> icon;
    Ref<GameObject> meter;
    Ref<ActiveAudioIndicatorController> indicator;
    Color idleColor;
    Color onAirColor;
    Color disabledColor;
    Color textColor;
    Color mutedTextColor;

    void Update() override;
    void Pressed();
    void Released();

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override {
        visit(background);
        visit(label);
        visit(icon);
        visit(meter);
        visit(indicator);
    }

private:
    bool _held = false;
    bool _indicating = false;
};

} // namespace orvane
