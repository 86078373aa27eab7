#include "platform/ui/InputField.h"

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/Text.h"

namespace orvane {

namespace {

constexpr std::string_view kCaret = "|";

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length of the UTF-8 character that starts with `lead` (1 for a stray byte).
std::size_t CharacterLength(char lead) {
    const auto byte = static_cast<unsigned char>(lead);
    if (byte >= 0xF0)
        return 4;
    if (byte >= 0xE0)
        return 3;
    if (byte >= 0xC0)
        return 2;
    return 1;
}

} // namespace

const MessageTable& InputField::Messages() const {
    static const auto table = MessageTable::Of<InputField>(
        {{"Focus", &InputField::Focus}, {"Blur", &InputField::Blur}, {"Submit", &InputField::Submit}});
    return table;
}

InputField* InputField::FocusedIn(const Scene& scene) {
    for (InputField* field : scene.FindObjectsOfType<InputField>())
        if (field->isFocused())
            return field;
    return nullptr;
}

void InputField::Focus() {
    if (!isActiveAndEnabled())
        return;
    for (InputField* other : scene().FindObjectsOfType<InputField>())
        if (other != this)
            other->Blur();
    _focused = true;
    Show();
}

void InputField::Blur() {
    _focused = false;
    Show();
}

void InputField::Type(std::string_view typed) {
    for (std::size_t at = 0; at < typed.size();) {
        const std::size_t length = std::min(CharacterLength(typed[at]), typed.size() - at);
        const std::string_view character = typed.substr(at, length);
        at += length;
        const auto first = static_cast<unsigned char>(character.front());
        if (first < 0x20 || first == 0x7F || IsContinuationByte(character.front()))
            continue;
        if (text.size() + character.size() > characterLimit)
            break;
        text += character;
    }
    Show();
}

void InputField::Backspace() {
    if (text.empty())
        return;
    std::size_t end = text.size() - 1;
    while (end > 0 && IsContinuationByte(text[end]))
        --end;
    text.erase(end);
    Show();
}

void InputField::Submit() {
    onSubmit.Invoke();
}

void InputField::Show() {
    Text* label = textComponent.get();
    if (!label)
        return;
    label->supportRichText = false;
    const bool empty = text.empty() && !_focused;
    label->text = empty ? placeholder : text + std::string(_focused ? kCaret : "");
    label->color = empty ? placeholderColor : textColor;
}

} // namespace orvane
