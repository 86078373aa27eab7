/*
 * Checks how a patient's model name is built from a base model and a clothing code, and how single
 * entries and whole lists are printed. An entry works out its model name on construction, and the
 * list object only holds and prints the entries it is given.
 */
#include "records/CharactersToLoad.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(CharacterToLoadTest, ModelNameGetsTheBodyTypeOfTheClothingCode) {
    // Only the first character counts: 2, 3 or 4 gives "-TAH" and everything else "-B". So "3a"
    // gets "-TAH", while "a3" and the empty code get "-B".
    const struct {
        const char* clothing;
        const char* model;
    } cases[] = {{"2", "Adult-TAH"}, {"3a", "Adult-TAH"}, {"4x", "Adult-TAH"}, {"1", "Adult-B"},
                 {"", "Adult-B"},    {"5", "Adult-B"},    {"a3", "Adult-B"}};
    for (const auto& c : cases) {
        const CharacterToLoad character("Ann", c.clothing, "Adult");
        EXPECT_EQ(character.modelName, c.model) << "clothing " << c.clothing;
        EXPECT_EQ(character.clothingOptions, c.clothing);
        EXPECT_EQ(character.patientName, "Ann");
    }
}

TEST(CharacterToLoadTest, AbsentModelGetsOnlyTheSuffix) {
    EXPECT_EQ(CharacterToLoad("Ann", "3", std::nullopt).modelName, "-TAH");
}

TEST(CharacterToLoadTest, AbsentClothingCodeFails) {
    // An absent code is an error, unlike an empty one, which falls back to "-B".
    EXPECT_THROW(CharacterToLoad("Ann", std::nullopt, "Adult"), std::invalid_argument);
}

TEST(CharacterToLoadTest, ToStringPrintsAbsentFieldsAsNothing) {
    EXPECT_EQ(CharacterToLoad().ToString(), "Patient Name:  - Model Name:  - Clothing Option: ");
    EXPECT_EQ(CharacterToLoad("Ann", "1", "Adult").ToString(),
              "Patient Name: Ann - Model Name: Adult-B - Clothing Option: 1");
}

TEST(CharactersToLoadTest, HoldsTheGivenListAndPrintsOneLinePerPatient) {
    auto list =
        std::make_shared<CharacterList>(CharacterList{std::make_shared<CharacterToLoad>("Ann", "1", "A"),
                                                      std::make_shared<CharacterToLoad>("Ben", "3", "B")});
    const CharactersToLoad characters(list);
    // Compares pointers: the object shares the caller's list and does not copy it.
    EXPECT_EQ(characters.GetPatients(), list);
    // Every entry ends with a newline, the last one included, so an empty list prints as an empty
    // string.
    EXPECT_EQ(characters.ToString(), "Patient Name: Ann - Model Name: A-B - Clothing Option: 1\n"
                                     "Patient Name: Ben - Model Name: B-TAH - Clothing Option: 3\n");
    EXPECT_EQ(CharactersToLoad(std::make_shared<CharacterList>()).ToString(), "");
}

} // namespace
} // namespace orvane
