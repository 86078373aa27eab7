#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace orvane {

// One headset: the name on its button, its network address (the host of its stream address; a
// local test video path in the mock records) and its position in the list it belongs to.
struct HololensMetaData {
    HololensMetaData(std::string name, std::string ip, int32_t index)
        : deviceName(std::move(name)), deviceIp(std::move(ip)), deviceIndex(index) {}

    std::string deviceName;
    std::string deviceIp;
    int32_t deviceIndex = 0;
    // Reserved: nothing sets or reads it.
    std::optional<std::string> path;
};

} // namespace orvane
