#pragma once

#include "controls/ButtonMetaData.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Text.h"

#include <string_view>

namespace orvane {

class NetworkController;

// The press of a response button: through the local player's NetworkController it asks the
// controller to have the button's patient say the button's response, then shows "Response sent
// for " with the character information label's text. When the link cannot carry the call (a
// patient name over the link's string limit) nothing goes out and the notice says so instead.
// Without a link a press does nothing. Each press sends; nothing is debounced. A press that went
// out also shows the button's `sentHighlight` for kSentHighlightSeconds, so the operator sees which
// response the notice is about.
class ResponseButtonBehavior final : public Component {
public:
    static constexpr std::string_view kNotSentNotice =
        "Response not sent: the patient's name is too long for the link";

    // Taken on the button's first frame, once the board has filled the data.
    Ref<ButtonMetaData> buttonMetaData;
    Ref<Text> CharacterInformationDisplayText; // the label of the object tagged "CID"
    // Template data, optional: an object of the button, hidden, shown for a while after a send.
    Ref<GameObject> sentHighlight;
    static constexpr float kSentHighlightSeconds = 1.0f;

    void Start() override;
    // Hides `sentHighlight`; invoked once its time is over.
    void HideSentHighlight();

    // Bound to the button's click event.
    void OnPressButton();

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override;

private:
    void SendResponse(NetworkController& controller);
};

} // namespace orvane
