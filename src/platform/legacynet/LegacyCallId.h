#pragma once

#include <cstdint>
#include <string_view>

namespace orvane {

enum class LegacyCallKind { Command, ClientCall };

// The id of a legacy remote call: h starts at 0 and becomes h × 31 + c (mod 2^32) for each UTF-16
// code unit c of "Class:Kind:Call" (Kind "Cmd" or "Rpc"); the id is h read as signed 32-bit.
//
//   LegacyCallId::Of("NetworkFileSync", LegacyCallKind::Command, "CmdFilesReceived") == 1341353683
struct LegacyCallId {
    static std::int32_t Hash(std::string_view utf8);
    static std::int32_t Of(std::string_view className, LegacyCallKind kind, std::string_view callName);
};

} // namespace orvane
