#include "controls/TextInfo.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

struct Case {
    const char* text;
    const char* expected;
};

TEST(TextInfoTest, TitleCasesLikeEnUs) {
    const Case cases[] = {
        // the eight response texts
        {"Cooing", "Cooing"},
        {"Crying", "Crying"},
        {"I can't breathe", "I Can't Breathe"},
        {"Help me", "Help Me"},
        {"seizure sounds", "Seizure Sounds"},
        {"Chest Pain", "Chest Pain"},
        {"Abdominal Pain", "Abdominal Pain"},
        {"Don't Feel So Good", "Don't Feel So Good"},
        // acronyms keep their capitals; mixed words are lower-cased after the first letter
        {"CPR now", "CPR Now"},
        {"ECG and eKG", "ECG And Ekg"},
        {"hELLO", "Hello"},
        // after an apostrophe everything is lower-case, even in an acronym
        {"DON'T", "DON't"},
        {"o\xE2\x80\x99NEIL", "O\xE2\x80\x99neil"},
        // digits continue a word but do not start one
        {"3rd floor", "3Rd Floor"},
        {"room b12x", "Room B12x"},
        // punctuation, hyphen and underscore end words and are copied
        {"well-being", "Well-Being"},
        {"snake_case", "Snake_Case"},
        {"(quiet) please!", "(Quiet) Please!"},
        {"a+b=c", "A+B=C"},
        {"  two  spaces\tand\nlines", "  Two  Spaces\tAnd\nLines"},
        // non-Latin letters
        {"ÉCOLE élève", "ÉCOLE Élève"},
        {"éCOLE", "École"},
        {"привет мир", "Привет Мир"},
        {"ǆemal", "ǅemal"},
        {"東京 tower", "東京 Tower"},
        {"", ""},
    };
    TextInfo textInfo;
    for (const auto& testCase : cases)
        EXPECT_EQ(textInfo.ToTitleCase(testCase.text), testCase.expected) << testCase.text;
}

TEST(TextInfoTest, MalformedUtf8BecomesAReplacementCharacterThatEndsTheWord) {
    EXPECT_EQ(TextInfo().ToTitleCase("a\xFF"
                                     "b"),
              "A\xEF\xBF\xBD"
              "B");
}

TEST(TextInfoTest, LowerCasesEveryLetter) {
    const Case cases[] = {
        {"Adult_FEMALE", "adult_female"},
        {"ÁNNA Ünal", "ánna ünal"},
        {"ПРИВЕТ", "привет"},
        {"ǅ", "ǆ"},
        {"東京 2", "東京 2"},
        {"a\xFF", "a\xEF\xBF\xBD"},
    };
    TextInfo textInfo;
    for (const auto& testCase : cases)
        EXPECT_EQ(textInfo.ToLower(testCase.text), testCase.expected) << testCase.text;
}

} // namespace
} // namespace orvane
