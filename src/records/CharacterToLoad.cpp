/*
 * Builds a patient entry whose model name already carries its body-type suffix, and prints it.
 */
#include "records/CharacterToLoad.h"

#include <stdexcept>

namespace orvane {

// Members initialize in declaration order, so modelName reads clothingCode before clothingOptions
// moves from it.
CharacterToLoad::CharacterToLoad(NullableString pName, NullableString clothingCode, NullableString model)
    : patientName(std::move(pName)), modelName(GetModelNameWithBodyType(model, clothingCode)),
      clothingOptions(std::move(clothingCode)) {}

NullableString CharacterToLoad::GetModelNameWithBodyType(const NullableString& model,
                                                         const NullableString& clothingCode) {
    if (!clothingCode)
        throw std::invalid_argument("CharacterToLoad: the clothing option code is absent");
    // An empty code takes '\0' and so "-B"; "Adam" with code "31" becomes "Adam-TAH", and an
    // absent model gives the suffix alone.
    const char first = clothingCode->empty() ? '\0' : clothingCode->front();
    const bool tahBodyType = first == '2' || first == '3' || first == '4';
    return model.value_or("") + (tahBodyType ? "-TAH" : "-B");
}

std::string CharacterToLoad::ToString() const {
    return "Patient Name: " + patientName.value_or("") + " - Model Name: " + modelName.value_or("") +
           " - Clothing Option: " + clothingOptions.value_or("");
}

} // namespace orvane
