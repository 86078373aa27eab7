#pragma once

#include "controls/ButtonMetaData.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Text.h"

namespace orvane {

class NetworkController;

// The press of a response button: through the local player's NetworkController it asks the
// controller to have the button's patient say the button's response, and shows "Response sent
// for " with the character information label's text. Without a link a press does nothing. Each
// press sends; nothing is debounced.
class ResponseButtonBehavior final : public Component {
public:
    // Taken on the button's first frame, once the board has filled the data.
    Ref<ButtonMetaData> buttonMetaData;
    Ref<Text> CharacterInformationDisplayText; // the label of the object tagged "CID"

    void Start() override;

    // Bound to the button's click event.
    void OnPressButton();

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override;

private:
    void SendResponse(NetworkController& controller);
};

} // namespace orvane
