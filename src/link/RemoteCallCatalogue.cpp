/*
 * Run-time half of the call catalogue: looks up calls by name and maps each argument type to one
 * read or write of the high-level network layer. ReadArguments calls ReadArgument for each
 * declared argument in order, and WriteCallArguments picks a WriteArgument overload by C++ type.
 * Both sides must use the same encoding for a type, or the arguments after it are read from the
 * wrong place.
 */
#include "link/RemoteCallCatalogue.h"

#include <algorithm>

namespace orvane {

std::string_view ArgumentTypeName(ArgumentType type) {
    switch (type) {
    case ArgumentType::Bool:
        return "bool";
    case ArgumentType::Int:
        return "int";
    case ArgumentType::Float:
        return "float";
    case ArgumentType::String:
        return "string";
    case ArgumentType::Bytes:
        return "byte[]";
    case ArgumentType::Strings:
        return "string[]";
    }
    return "?";
}

const CatalogueCall* CallCatalogue::Find(std::string_view callName) const {
    // The first match wins. The result points into the table behind the span, so it lives as long
    // as that table.
    auto it = std::find_if(calls.begin(), calls.end(),
                           [&](const CatalogueCall& call) { return call.name == callName; });
    return it == calls.end() ? nullptr : &*it;
}

ArgumentValue ReadArgument(NetworkReader& reader, ArgumentType type) {
    switch (type) {
    case ArgumentType::Bool:
        return reader.ReadBool();
    case ArgumentType::Int:
        return reader.ReadInt();
    case ArgumentType::Float:
        return reader.ReadFloat();
    case ArgumentType::String:
        return reader.ReadString();
    case ArgumentType::Bytes:
        return reader.ReadByteArray();
    case ArgumentType::Strings:
        return reader.ReadStringArray();
    }
    // Reached only by a value outside the enumeration; throwing avoids leaving the reader at an
    // unknown position.
    throw std::logic_error("unknown argument type");
}

void WriteArgument(NetworkWriter& writer, bool value) {
    writer.WriteBool(value);
}

void WriteArgument(NetworkWriter& writer, std::int32_t value) {
    writer.WriteInt(value);
}

void WriteArgument(NetworkWriter& writer, float value) {
    writer.WriteFloat(value);
}

void WriteArgument(NetworkWriter& writer, const OptionalString& value) {
    // Keeps an absent string distinct from an empty one; the view borrows the caller's text for
    // this call.
    writer.WriteString(value ? std::optional<std::string_view>(*value) : std::nullopt);
}

void WriteArgument(NetworkWriter& writer, const ByteArray& value) {
    writer.WriteByteArray(value ? std::optional<std::span<const std::uint8_t>>(*value) : std::nullopt);
}

void WriteArgument(NetworkWriter& writer, const SentStringArray& value) {
    writer.WriteStringArray(value ? std::optional<std::span<const std::string>>(*value) : std::nullopt);
}

} // namespace orvane
