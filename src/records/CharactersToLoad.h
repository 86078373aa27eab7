#pragma once

#include "records/CharacterToLoad.h"

#include <memory>
#include <string>
#include <vector>

// The ordered list of patients the controller sent. The record holds the list it was given (no
// copy) and GetPatients returns that same list; an element may be absent, and so may the list
// itself when a payload says so.
namespace orvane {

using CharacterList = std::vector<std::shared_ptr<CharacterToLoad>>;

class CharactersToLoad final : public Record {
public:
    explicit CharactersToLoad(std::shared_ptr<CharacterList> characters);

    std::shared_ptr<CharacterList> GetPatients() const { return _patients; }

    // Each patient's ToString followed by "\n", in list order; an absent patient gives an empty
    // line and an absent or empty list the empty string.
    std::string ToString() const;

private:
    std::shared_ptr<CharacterList> _patients;
};

} // namespace orvane
