#pragma once

#include "platform/net/NetworkReader.h"
#include "platform/net/NetworkWriter.h"
#include "platform/net/RemoteCalls.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvane {

// The argument types of the shared call catalogue and their wire encodings.
enum class ArgumentType { Bool, Int, Float, String, Bytes, Strings };

// "bool", "int", "float", "string", "byte[]", "string[]".
std::string_view ArgumentTypeName(ArgumentType type);

struct CallArgument {
    std::string_view name;
    ArgumentType type;
};

using ByteArray = std::optional<std::vector<std::uint8_t>>;
using OptionalStringArray = std::optional<StringArray>;
// One received argument, in the alternative of its type (absent strings and arrays as nullopt).
using ArgumentValue = std::variant<bool, std::int32_t, float, OptionalString, ByteArray, OptionalStringArray>;
using Arguments = std::vector<ArgumentValue>;

struct CatalogueCall {
    std::string_view name;
    RemoteCallKind kind;
    std::vector<CallArgument> arguments;
};

// The calls one networked class shares with the controller, in declaration order, which is also
// the order of registration: its commands, then its client calls.
struct CallCatalogue {
    std::string_view className;
    std::vector<CatalogueCall> calls;

    const CatalogueCall* Find(std::string_view callName) const;
};

// Reads a call's arguments in order; throws NetworkReadError for a block that ends early, a string
// longer than the limit or a count larger than what remains.
Arguments ReadArguments(NetworkReader& reader, const CatalogueCall& call);

// The writers behind every sender, one per argument type.
void WriteArgument(NetworkWriter& writer, bool value);
void WriteArgument(NetworkWriter& writer, std::int32_t value);
void WriteArgument(NetworkWriter& writer, float value);
void WriteArgument(NetworkWriter& writer, const OptionalString& value);
void WriteArgument(NetworkWriter& writer, const ByteArray& value);
void WriteArgument(NetworkWriter& writer, const std::optional<std::vector<std::string>>& value);

} // namespace orvane
