#pragma once

#include <cstdint>

namespace orvane {

// Names one peer of a transport for as long as it is connected. A transport gives out ids from 1
// upward and never reuses one while it runs, so a late send to a departed peer cannot reach a new
// one.
enum class ConnectionId : std::uint32_t { None = 0 };

} // namespace orvane
