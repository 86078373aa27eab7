#pragma once

#include "platform/net/NetworkReader.h"
#include "platform/net/NetworkWriter.h"
#include "platform/net/RemoteCalls.h"

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace orvane {

// The argument types of the shared call catalogue and their wire encodings.
enum class ArgumentType { Bool, Int, Float, String, Bytes, Strings };

// "bool", "int", "float", "string", "byte[]", "string[]".
std::string_view ArgumentTypeName(ArgumentType type);

struct CallArgument {
    std::string_view name;
    ArgumentType type = ArgumentType::Bool;
};

using ByteArray = std::optional<std::vector<std::uint8_t>>;
using OptionalStringArray = std::optional<StringArray>;
// A string array as a sender gives it (absent as nullopt).
using SentStringArray = std::optional<std::vector<std::string>>;
// One received argument, in the alternative of its type (absent strings and arrays as nullopt).
using ArgumentValue = std::variant<bool, std::int32_t, float, OptionalString, ByteArray, OptionalStringArray>;
using Arguments = std::vector<ArgumentValue>;

// One call of a catalogue: its name, kind and arguments, and on the legacy layer the id the class
// declares for it (checked against the layer's rule at registration). Usable at compile time.
class CatalogueCall {
public:
    static constexpr std::size_t kMaxArguments = 8;

    constexpr CatalogueCall(std::string_view callName, RemoteCallKind callKind,
                            std::initializer_list<CallArgument> callArguments,
                            std::int32_t declaredLegacyId = 0)
        : name(callName), kind(callKind), legacyId(declaredLegacyId), _count(callArguments.size()) {
        if (callArguments.size() > kMaxArguments)
            throw std::length_error("a catalogue call takes at most eight arguments");
        std::copy(callArguments.begin(), callArguments.end(), _arguments.begin());
    }

    std::string_view name;
    RemoteCallKind kind;
    std::int32_t legacyId;

    constexpr std::span<const CallArgument> arguments() const { return {_arguments.data(), _count}; }

private:
    std::array<CallArgument, kMaxArguments> _arguments{};
    std::size_t _count;
};

// The calls one networked class shares with the controller, in declaration order, which is also
// the order of registration: its commands, then its client calls. A table is a compile-time
// constant of its class (`kCalls`); CallCatalogue is the view of it that code walks at run time.
template <std::size_t N> struct CallTable {
    std::string_view className;
    std::array<CatalogueCall, N> calls;

    static constexpr std::size_t kNone = N;
    // The index of the call, or kNone.
    constexpr std::size_t IndexOf(std::string_view callName) const {
        for (std::size_t index = 0; index < N; ++index)
            if (calls[index].name == callName)
                return index;
        return kNone;
    }
};
template <std::size_t N> CallTable(std::string_view, std::array<CatalogueCall, N>) -> CallTable<N>;

struct CallCatalogue {
    std::string_view className;
    std::span<const CatalogueCall> calls;

    template <std::size_t N>
    constexpr CallCatalogue(const CallTable<N>& table) : className(table.className), calls(table.calls) {}

    const CatalogueCall* Find(std::string_view callName) const;
};

// The name of a call as a template argument: Send<"CmdAddNote">(type, note). (From a name known
// at compile time: CallName<name.size() + 1>{name}.)
template <std::size_t N> struct CallName {
    char text[N]{};
    constexpr CallName(const char (&name)[N]) { std::copy_n(name, N, text); }
    constexpr explicit CallName(std::string_view name) { std::copy_n(name.begin(), N - 1, text); }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

// The C++ type each argument type is sent as.
template <ArgumentType> struct SentValue;
template <> struct SentValue<ArgumentType::Bool> { using Type = bool; };
template <> struct SentValue<ArgumentType::Int> { using Type = std::int32_t; };
template <> struct SentValue<ArgumentType::Float> { using Type = float; };
template <> struct SentValue<ArgumentType::String> { using Type = OptionalString; };
template <> struct SentValue<ArgumentType::Bytes> { using Type = ByteArray; };
template <> struct SentValue<ArgumentType::Strings> { using Type = SentStringArray; };
template <ArgumentType type> using SentValueOf = typename SentValue<type>::Type;

// A value a sender may pass for an argument: a number exactly of its type (no silent narrowing or
// bool/number mix-ups), anything else implicitly convertible to it.
template <ArgumentType type, typename Value>
inline constexpr bool kAcceptsValue =
    std::is_arithmetic_v<SentValueOf<type>> ? std::is_same_v<Value, SentValueOf<type>>
                                            : std::is_convertible_v<const Value&, SentValueOf<type>>;

namespace catalogue_detail {
template <const auto& table, std::size_t index, typename... Values, std::size_t... I>
constexpr bool AcceptsAll(std::index_sequence<I...>) {
    return (kAcceptsValue<table.calls[index].arguments()[I].type, Values> && ...);
}
template <const auto& table, CallName name, typename... Values> constexpr bool Accepts() {
    constexpr std::size_t index = table.IndexOf(name.view());
    if constexpr (index == table.kNone)
        return false;
    else if constexpr (table.calls[index].arguments().size() != sizeof...(Values))
        return false;
    else
        return AcceptsAll<table, index, Values...>(std::index_sequence_for<Values...>{});
}
} // namespace catalogue_detail

// True when `table` has a call `name` whose arguments take `Values`, in order: what every sender
// requires, so a call the catalogue does not list, or arguments it does not take, do not compile.
template <const auto& table, CallName name, typename... Values>
concept CatalogueSendable = catalogue_detail::Accepts<table, name, std::remove_cvref_t<Values>...>();

// The catalogue entry of a call known at compile time.
template <const auto& table, CallName name> constexpr const CatalogueCall& EntryOf() {
    static_assert(table.IndexOf(name.view()) != table.kNone, "the catalogue has no such call");
    return table.calls[table.IndexOf(name.view())];
}

// Whether `call` names the call `name` of `table`; a name the table does not list does not compile.
template <const auto& table, CallName name> bool IsCall(std::string_view call) {
    return call == EntryOf<table, name>().name;
}

namespace catalogue_detail {
// The value itself when it already has the sent type, else its conversion.
template <typename Sent, typename Value> decltype(auto) AsSent(const Value& value) {
    if constexpr (std::is_same_v<Value, Sent>)
        return (value);
    else
        return Sent(value);
}
} // namespace catalogue_detail

// Writes a call's arguments in order, each as its catalogue type, with the writer's encodings
// (the WriteArgument overloads for the writer type).
template <const auto& table, CallName name, typename Writer, typename... Values>
requires CatalogueSendable<table, name, Values...>
void WriteCallArguments(Writer& writer, const Values&... values) {
    constexpr std::size_t index = table.IndexOf(name.view());
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (WriteArgument(writer,
                       catalogue_detail::AsSent<SentValueOf<table.calls[index].arguments()[I].type>>(values)),
         ...);
    }
    (std::index_sequence_for<Values...>{});
}

// Reads a call's arguments in order with the reader's ReadArgument overload; throws the reader's
// error for a block that ends early, a string longer than the limit or a count larger than what
// remains.
template <typename Reader> Arguments ReadArguments(Reader& reader, const CatalogueCall& call) {
    Arguments values;
    values.reserve(call.arguments().size());
    for (const CallArgument& argument : call.arguments())
        values.push_back(ReadArgument(reader, argument.type));
    return values;
}

// The high-level layer's encodings of every argument type.
ArgumentValue ReadArgument(NetworkReader& reader, ArgumentType type);
void WriteArgument(NetworkWriter& writer, bool value);
void WriteArgument(NetworkWriter& writer, std::int32_t value);
void WriteArgument(NetworkWriter& writer, float value);
void WriteArgument(NetworkWriter& writer, const OptionalString& value);
void WriteArgument(NetworkWriter& writer, const ByteArray& value);
void WriteArgument(NetworkWriter& writer, const SentStringArray& value);

} // namespace orvane
