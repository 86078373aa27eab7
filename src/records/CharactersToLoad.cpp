/*
 * Keeps the patient list it is given and prints it one line per entry, so absent patients still
 * hold their place.
 */
#include "records/CharactersToLoad.h"

namespace orvane {

CharactersToLoad::CharactersToLoad(std::shared_ptr<CharacterList> characters)
    : _patients(std::move(characters)) {}

std::string CharactersToLoad::ToString() const {
    std::string text;
    if (!_patients)
        return text;
    for (const auto& patient : *_patients) {
        if (patient)
            text += patient->ToString();
        text += '\n';
    }
    return text;
}

} // namespace orvane
