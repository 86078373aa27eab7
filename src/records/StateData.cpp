/*
 * Copies a StateData held by shared pointer.
 */
#include "records/StateData.h"

#include <stdexcept>

namespace orvane {

namespace {
const StateData& Required(const std::shared_ptr<const StateData>& state) {
    if (!state)
        throw std::invalid_argument("StateData: the state to copy is absent");
    return *state;
}
} // namespace

// Required runs before the copy constructor it feeds, so an absent state throws before a field is
// copied.
StateData::StateData(const std::shared_ptr<const StateData>& state) : StateData(Required(state)) {}

} // namespace orvane
