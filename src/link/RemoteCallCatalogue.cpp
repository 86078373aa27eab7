/*
 * Converts call arguments between C++ values and the wire. ReadArguments follows a call's declared
 * argument list, while the WriteArgument overloads go the other way and are picked at compile time
 * from the value's type. No type tag is written or checked here, so a sender and the catalogue
 * must agree on types and order.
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
    // Reached only for a value outside the enumerators. Leaving out a default case lets compilers
    // warn when a new type has no name yet.
    return "?";
}

const CatalogueCall* CallCatalogue::Find(std::string_view callName) const {
    auto it = std::find_if(calls.begin(), calls.end(), [&](const CatalogueCall& call) { return call.name == callName; });
    // The first match wins. The pointer leads into the calls vector, so it holds only while that
    // vector is unchanged.
    return it == calls.end() ? nullptr : &*it;
}

Arguments ReadArguments(NetworkReader& reader, const CatalogueCall& call) {
    Arguments values;
    values.reserve(call.arguments.size());
    for (const CallArgument& argument : call.arguments) {
        // The reader's return type selects the variant alternative. A call declared as Strings,
        // String, Int gives values with the variant indexes 5, 3 and 1.
        switch (argument.type) {
        case ArgumentType::Bool:
            values.emplace_back(reader.ReadBool());
            break;
        case ArgumentType::Int:
            values.emplace_back(reader.ReadInt());
            break;
        case ArgumentType::Float:
            values.emplace_back(reader.ReadFloat());
            break;
        case ArgumentType::String:
            values.emplace_back(reader.ReadString());
            break;
        case ArgumentType::Bytes:
            values.emplace_back(reader.ReadByteArray());
            break;
        case ArgumentType::Strings:
            values.emplace_back(reader.ReadStringArray());
            break;
        }
    }
    return values;
}

void WriteArgument(NetworkWriter& writer, bool value) { writer.WriteBool(value); }

void WriteArgument(NetworkWriter& writer, std::int32_t value) { writer.WriteInt(value); }

void WriteArgument(NetworkWriter& writer, float value) { writer.WriteFloat(value); }

void WriteArgument(NetworkWriter& writer, const OptionalString& value) {
    // The optional is spelled out because a bare view and std::nullopt have no common type for the
    // conditional. The view points into the caller's string, so no text is copied here.
    writer.WriteString(value ? std::optional<std::string_view>(*value) : std::nullopt);
}

void WriteArgument(NetworkWriter& writer, const ByteArray& value) {
    writer.WriteByteArray(value ? std::optional<std::span<const std::uint8_t>>(*value) : std::nullopt);
}

void WriteArgument(NetworkWriter& writer, const std::optional<std::vector<std::string>>& value) {
    writer.WriteStringArray(value ? std::optional<std::span<const std::string>>(*value) : std::nullopt);
}

} // namespace orvane
