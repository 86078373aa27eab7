#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/UiEvent.h"

#include <string>
#include <string_view>

namespace orvane {

class Scene;
class Text;

// A one-line text field. A tap focuses it (a Button on its object calls "Focus"); at most one
// field of a scene is focused. While focused, the window hands it what the operator types (Type),
// Backspace, Enter (Submit) and Escape (Blur), starts the platform's text input (the on-screen
// keyboard on a touch screen, asked for `keyboard`'s layout where the platform can) and keeps the
// space key from the talk control.
//
// `textComponent` shows `text` with a caret while focused, else `placeholder` in placeholderColor
// when the text is empty; it is plain text, so typed markup is shown as typed. Type drops control
// characters and stops at characterLimit bytes, never splitting a UTF-8 character. Main thread.
//
//   field.placeholder = "192.168.1.20";
//   field.keyboard = InputField::Keyboard::Numeric;
//   field.onSubmit.AddPersistentListener(entry, "Connect");
class InputField final : public Component {
public:
    enum class Keyboard { Text, Numeric };

    std::string text;
    std::string placeholder;
    std::size_t characterLimit = 255;
    Keyboard keyboard = Keyboard::Text;
    Ref<Text> textComponent;
    Color textColor{1, 1, 1, 1};
    Color placeholderColor{0.6f, 0.6f, 0.6f, 1};
    UiEvent<> onSubmit;

    // The focused field of `scene`, if any.
    static InputField* FocusedIn(const Scene& scene);

    bool isFocused() const { return _focused; }
    void Focus();
    void Blur();
    void Type(std::string_view typed);
    void Backspace();
    // Raises onSubmit.
    void Submit();

    void LateUpdate() override { Show(); }
    void OnDisable() override { Blur(); }
    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override {
        visit(textComponent);
        onSubmit.VisitReferences(visit);
    }

private:
    void Show();

    bool _focused = false;
};

} // namespace orvane
