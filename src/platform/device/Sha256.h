#pragma once

#include <string>
#include <string_view>

namespace orvane {

// SHA-256 (FIPS 180-4) of `data` as 64 lower-case hex digits. Used to derive identifiers from
// machine data without disclosing that data; not meant for bulk hashing.
std::string Sha256Hex(std::string_view data);

} // namespace orvane
