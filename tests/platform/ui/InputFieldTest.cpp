/*
 * Types into an input field and checks its text, what its label shows and which field of the scene
 * holds the focus. No frame loop runs here: the tests call the field's methods directly, so a
 * label update comes from those calls.
 */
#include "platform/ui/InputField.h"

#include "platform/runtime/Scene.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace std::string_literals;

struct Field {
    Scene scene;
    InputField* field = nullptr;
    Text* label = nullptr;

    Field() {
        GameObject& object = scene.CreateGameObject("Field");
        field = &object.AddComponent<InputField>();
        label = &scene.CreateGameObject("Text", &object).AddComponent<Text>();
        field->textComponent = label;
        field->placeholder = "192.168.1.20";
    }
};

TEST(InputFieldTest, TypingKeepsWholeCharactersDropsControlsAndStopsAtTheLimit) {
    Field f;
    f.field->characterLimit = 8;
    // The line break, the escape byte and the delete byte go, while the printable "[2J" stays: 4 +
    // 1 + 3 bytes fill the limit of 8.
    f.field->Type("10.0\n.\x1b[2J\x7f");
    EXPECT_EQ(f.field->text, "10.0.[2J");
    f.field->text.clear();
    f.field->Type("ab\xC3\xB6\xE2\x82\xAC"); // "ab", ö (2 bytes), € (3 bytes): 7 bytes
    f.field->Type("\xC3\xB6");               // one more ö would make 9
    EXPECT_EQ(f.field->text, "ab\xC3\xB6\xE2\x82\xAC");
    f.field->Backspace();
    EXPECT_EQ(f.field->text, "ab\xC3\xB6");
    // The literal is split because c is a hex digit and would otherwise become part of the escape
    // before it.
    f.field->Type("\x82\xAC"
                  "c"); // stray continuation bytes are not characters
    EXPECT_EQ(f.field->text, "ab\xC3\xB6"
                             "c");
    f.field->text.clear();
    f.field->Backspace(); // nothing to remove
    EXPECT_EQ(f.field->text, "");
}

TEST(InputFieldTest, ShowsThePlaceholderWhenEmptyAndTheCaretWhileFocusedAsPlainText) {
    Field f;
    f.field->LateUpdate();
    EXPECT_EQ(f.label->text, "192.168.1.20");
    EXPECT_EQ(f.label->color, f.field->placeholderColor);
    f.field->Focus();
    EXPECT_EQ(InputField::FocusedIn(f.scene), f.field);
    f.field->Type("<b>x</b>");
    // No LateUpdate is called after typing, so Type refreshes the label itself.
    EXPECT_EQ(f.label->text, "<b>x</b>|");
    EXPECT_EQ(f.label->ShownText(), "<b>x</b>|") << "typed markup is shown as typed";
    EXPECT_EQ(f.label->color, f.field->textColor);
}

TEST(InputFieldTest, OneFieldOfASceneIsFocusedAndAHiddenOneLetsGo) {
    Field f;
    GameObject& other = f.scene.CreateGameObject("Other");
    auto& second = other.AddComponent<InputField>();
    f.field->Focus();
    second.Focus();
    EXPECT_FALSE(f.field->isFocused());
    EXPECT_EQ(InputField::FocusedIn(f.scene), &second);
    // Hiding the focused field clears the focus; it does not pass back to the first field.
    other.SetActive(false);
    EXPECT_EQ(InputField::FocusedIn(f.scene), nullptr);
    second.Focus(); // a hidden field takes no focus
    EXPECT_FALSE(second.isFocused());
}

} // namespace
} // namespace orvane
