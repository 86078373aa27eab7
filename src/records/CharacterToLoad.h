#pragma once

#include "records/Record.h"

#include <string>

// One patient that the controller can load: its display name, its model and its clothing code.
//
// The three-argument constructor appends the body-type suffix to the model name ("-TAH" for
// clothing codes that begin with 2, 3 or 4, "-B" otherwise) and throws std::invalid_argument
// when the clothing code is absent. The default constructor leaves every field absent: the
// decoder uses it, so a decoded model name is exactly what the controller stored.
namespace orvane {

class CharacterToLoad final : public Record {
public:
    CharacterToLoad() = default;
    CharacterToLoad(NullableString pName, NullableString clothingOptions, NullableString modelName);

    // "Patient Name: <name> - Model Name: <model> - Clothing Option: <code>"; absent fields
    // print as nothing.
    std::string ToString() const;

    NullableString patientName;
    NullableString modelName;
    NullableString clothingOptions;

private:
    static NullableString GetModelNameWithBodyType(const NullableString& modelName,
                                                   const NullableString& clothingOptions);
};

} // namespace orvane
