#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// Reads .NET assembly-qualified names as the binary object format writes them:
// "ScenarioRecords, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null" for a library and
// "System.Collections.Generic.List`1[[CharacterToLoad, ScenarioRecords, Version=...]]" for a
// generic system class.
namespace orvane {

class TypeName {
public:
    struct Argument {
        std::string_view type;    // "CharacterToLoad"
        std::string_view library; // simple name: "ScenarioRecords"
    };

    // The record classes take at most two type arguments.
    struct Arguments {
        std::array<Argument, 2> items;
        std::size_t count = 0;
    };

    // The text before the first comma.
    static std::string_view SimpleLibraryName(std::string_view libraryName);
    // Splits "Base[[T1, L1],[T2, L2]]" into its base and arguments; false when `name` is not a
    // generic type name of that form, has more than two arguments or an argument that is itself
    // generic.
    static bool SplitGeneric(std::string_view name, std::string_view& base, Arguments& arguments);
};

} // namespace orvane
