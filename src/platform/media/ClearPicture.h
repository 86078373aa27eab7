#pragma once

namespace orvane {

// Whether stopping a player also removes the last picture it showed.
enum class ClearPicture { No, Yes };

} // namespace orvane
