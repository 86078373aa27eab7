/*
 * Connects the file-sharing catalogue to the legacy layer, once per process. A received call runs
 * from the layer into the registered lambda and through CatalogueReceivers::Receive, and a command
 * then ends at the observer if one is set. In the other direction, Send asks MaySend first and
 * encodes its values with the WriteArgument overloads. The observer is shared by all components.
 */
#include "link/NetworkFileSync.h"

#include "link/CatalogueReceivers.h"
#include "platform/device/Log.h"
#include "platform/legacynet/LegacyNetworkManager.h"
#include "platform/legacynet/LegacyScriptTable.h"

#include <algorithm>
#include <stdexcept>

namespace orvane {

namespace {

constexpr bool CarriedByTheLegacyLayer(const CatalogueCall& call) {
    return std::ranges::all_of(call.arguments(), [](const CallArgument& argument) {
        return argument.type != ArgumentType::Float && argument.type != ArgumentType::Bytes;
    });
}
// Stops the build if a call with such an argument is added to the table, before ReadArgument could
// throw on it at run time.
static_assert(std::ranges::all_of(NetworkFileSync::kCalls.calls, CarriedByTheLegacyLayer),
              "the legacy layer carries no float or byte[] argument");

NetworkFileSync::CommandObserver& Observer() {
    static NetworkFileSync::CommandObserver observer;
    return observer;
}

} // namespace

// The value returned must hold the alternative that receivers later ask for, hence the wrapping of
// strings and arrays in their optional types. Both are always present, even when empty.
ArgumentValue ReadArgument(LegacyReader& reader, ArgumentType type) {
    switch (type) {
    case ArgumentType::Bool:
        return reader.ReadBool();
    case ArgumentType::Int:
        return reader.ReadInt();
    case ArgumentType::String:
        return OptionalString(reader.ReadString());
    case ArgumentType::Strings: {
        StringArray texts;
        for (std::string& text : reader.ReadStringArray())
            texts.emplace_back(std::move(text));
        return OptionalStringArray(std::move(texts));
    }
    // Named instead of left to a default, so a compiler can warn when a new type is not handled.
    // They fall out to the throw below.
    case ArgumentType::Float:
    case ArgumentType::Bytes:
        break;
    }
    throw std::logic_error(std::string("the legacy layer carries no ") + std::string(ArgumentTypeName(type)));
}

void WriteArgument(LegacyWriter& writer, bool value) {
    writer.WriteBool(value);
}

void WriteArgument(LegacyWriter& writer, std::int32_t value) {
    writer.WriteInt(value);
}

void WriteArgument(LegacyWriter& writer, const OptionalString& value) {
    // Passes a view of the caller's text, without a copy; it is needed just for this write.
    writer.WriteString(value ? std::optional<std::string_view>(*value) : std::nullopt);
}

void WriteArgument(LegacyWriter& writer, const SentStringArray& value) {
    writer.WriteStringArray(value ? std::optional<std::span<const std::string>>(*value) : std::nullopt);
}

const CallCatalogue& NetworkFileSync::Catalogue() {
    static constexpr CallCatalogue catalogue{kCalls};
    return catalogue;
}

void NetworkFileSync::RegisterCalls() {
    // The static's initialiser runs once however many components are made; later calls find it
    // done.
    static const bool registered = [] {
        LegacyRemoteCalls& calls = LegacyRemoteCalls::Shared();
        for (const CatalogueCall& call : kCalls.calls) {
            // Points into kCalls, which has static storage, so the stored receiver can keep using
            // it after this loop.
            const CatalogueCall* entry = &call;
            const auto kind =
                call.kind == RemoteCallKind::Command ? LegacyCallKind::Command : LegacyCallKind::ClientCall;
            calls.Register(
                kind, kClassName, call.name, call.legacyId, [entry](const LegacyInvocation& invocation) {
                    CatalogueReceivers::Receive(
                        *entry, invocation.layer.isClientActive(), invocation.layer.isServerActive(),
                        invocation.arguments,
                        [&]() -> NetworkFileSync& { return TargetOf<NetworkFileSync>(invocation); },
                        [&](NetworkFileSync&, Arguments& arguments) {
                            // The observer is looked up on each delivery, so one set after
                            // registration still takes effect. Client calls end here with no
                            // action.
                            if (entry->kind == RemoteCallKind::Command && Observer())
                                Observer()(entry->name, arguments, invocation.sender);
                        });
                });
        }
        LegacyScriptTable::Shared().Register(kClassName, kChannel);
        return true;
    }();
    (void)registered;
}

void NetworkFileSync::SetCommandObserver(CommandObserver observer) {
    // Replaces the previous observer; an empty function turns observing off.
    Observer() = std::move(observer);
}

// On a host, where client and server are both active, a client call passes and a command is
// stopped without a log line. On a plain client a command passes and a client call is logged and
// refused; on a server alone it is the reverse.
bool NetworkFileSync::MaySend(const CatalogueCall& call) const {
    if (call.kind == RemoteCallKind::ClientCall) {
        if (isServerActive())
            return true;
        log::Error("RPC Function {} called on client.", call.name);
        return false;
    }
    if (!isClientActive()) {
        log::Error("Command function {} called on server.", call.name);
        return false;
    }
    // A host runs the command's body, empty here, in place of sending it.
    return !isServerActive();
}

} // namespace orvane
