#pragma once

#include "link/RemoteCallCatalogue.h"
#include "platform/legacynet/LegacyNetworkBehaviour.h"
#include "platform/legacynet/LegacyReader.h"
#include "platform/legacynet/LegacyWriter.h"
#include "platform/net/ConnectionId.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace orvane {

// The legacy layer's encodings of the catalogue's argument types: bool, int, string and string[]
// (absent strings and arrays travel as count 0 and arrive present and empty). The layer has no
// float or byte[] argument; a legacy catalogue cannot list one (checked where it is registered).
ArgumentValue ReadArgument(LegacyReader& reader, ArgumentType type);
void WriteArgument(LegacyWriter& writer, bool value);
void WriteArgument(LegacyWriter& writer, std::int32_t value);
void WriteArgument(LegacyWriter& writer, const OptionalString& value);
void WriteArgument(LegacyWriter& writer, const SentStringArray& value);

// The file-sharing calls of the shared scenario, on the legacy layer: five client calls from the
// controller and four commands to it, all on channel 0. This remote registers them so that it
// recognises them, reads the arguments of each client call it receives and drops them; no flow of
// the remote sends any. The component has no state.
//
// Send takes the call's arguments (std::nullopt for an absent string or array, which travels as
// count 0). A command logs "Command function NAME called on server." without an active client,
// sends nothing when this end is also the server (the body, empty, runs here), and else goes to
// the layer. A client call logs "RPC Function NAME called on client." without an active server.
// Receivers run the catalogue's receive path (CatalogueReceivers::Receive) with the layer's
// encodings; the layer's dispatcher answers a call that reaches the other side with the same line.
//
// The calls are registered, with the ids the catalogue declares checked against the layer's rule,
// when the first component is made (or RegisterCalls is called). A server program (the controller
// simulator) sees every command it accepts, with its arguments, through SetCommandObserver. Main
// thread only.
//
//   fileSync.Send<"RpcReceiveFiles">(std::nullopt, std::string("10.0.0.2"), 0);  // server side
class NetworkFileSync : public LegacyNetworkBehaviour {
public:
    static constexpr std::string_view kClassName = "NetworkFileSync";
    static constexpr std::uint8_t kChannel = 0;

    // The nine calls with their declared ids, in registration order.
    static constexpr auto kCalls = [] {
        using enum ArgumentType;
        constexpr auto kCommand = RemoteCallKind::Command;
        constexpr auto kClientCall = RemoteCallKind::ClientCall;
        return CallTable{
            kClassName,
            std::to_array<CatalogueCall>({
                {"CmdHideProgressDialog", kCommand, {}, 1814902588},
                {"CmdFileSharingMessage",
                 kCommand,
                 {{"clientMsg", String}, {"filePaths", Strings}},
                 1580008364},
                {"CmdHoloFileSharing", kCommand, {{"clientMsg", String}, {"filePaths", Strings}}, 1437418289},
                {"CmdFilesReceived", kCommand, {{"filesRecived", Bool}}, 1341353683},
                {"RpcHoloStartSync", kClientCall, {{"holoIp", String}}, 172905912},
                {"RpcHoloFileSharing",
                 kClientCall,
                 {{"serverMsg", String}, {"filePaths", Strings}},
                 178534555},
                {"RpcFileSharingMessage",
                 kClientCall,
                 {{"serverMsg", String}, {"filePaths", Strings}},
                 1829117442},
                {"RpcUpdateControllerSynced", kClientCall, {{"value", Bool}}, 1057483386},
                {"RpcReceiveFiles",
                 kClientCall,
                 {{"filePaths", Strings}, {"ip", String}, {"port", Int}},
                 2128632687},
            })};
    }();

    NetworkFileSync() { RegisterCalls(); }

    // Registers the nine receivers and the script "NetworkFileSync" on channel 0, once per process.
    static void RegisterCalls();
    static const CallCatalogue& Catalogue();

    // Runs after the (empty) body of every command received on a server, with the arguments in call
    // order (strings and arrays never absent: absence does not survive the wire). Null for none.
    using CommandObserver =
        std::function<void(std::string_view callName, const Arguments& arguments, ConnectionId sender)>;
    static void SetCommandObserver(CommandObserver observer);

    template <CallName name, typename... Values>
    requires CatalogueSendable<kCalls, name, Values...>
    void Send(const Values&... values) {
        constexpr const CatalogueCall& call = EntryOf<kCalls, name>();
        if (!MaySend(call))
            return;
        const auto write = [&](LegacyWriter& writer) { WriteCallArguments<kCalls, name>(writer, values...); };
        if constexpr (call.kind == RemoteCallKind::Command)
            SendCommand(call.legacyId, call.name, kChannel, write);
        else
            SendClientCall(call.legacyId, call.name, kChannel, write);
    }

private:
    // The guards of a sender; false when the call goes no further.
    bool MaySend(const CatalogueCall& call) const;
};

} // namespace orvane
