/*
 * Builds the error text, appending the byte position only when an offset is given.
 */
#include "records/PayloadError.h"

namespace orvane {

PayloadError::PayloadError(std::size_t offset, const std::string& message)
    : std::runtime_error(message + " at byte " + std::to_string(offset)), _offset(offset) {}

PayloadError::PayloadError(const std::string& message) : std::runtime_error(message) {}

} // namespace orvane
