#pragma once

#include "link/RemoteCallCatalogue.h"
#include "platform/legacynet/LegacyNetworkBehaviour.h"
#include "platform/net/ConnectionId.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvane {

// The file-sharing calls of the shared scenario, on the legacy layer: five client calls from the
// controller and four commands to it, all on channel 0. This remote registers them so that it
// recognises them, reads the arguments of each client call it receives and drops them; no flow of
// the remote sends any. The component has no state.
//
// Senders take the call's arguments (std::nullopt for an absent string or array, which travels as
// count 0). A command sender logs "Command function NAME called on server." without an active
// client, sends nothing when this end is also the server (the body, empty, runs here), and else
// hands the command to the layer. A client-call sender logs "RPC Function NAME called on client."
// without an active server. Receivers log "RPC NAME called on server." / "Command NAME called on
// client." when they arrive on the wrong side, else read the arguments and run the empty body; the
// layer's dispatcher answers a call that reaches the other side with the same line.
//
// The calls are registered, with ids checked against the table below, when the first component is
// made (or RegisterCalls is called). A server program (the controller simulator) sees every command
// it accepts, with its arguments, through SetCommandObserver. Main thread only.
//
//   fileSync.RpcReceiveFiles(std::nullopt, "10.0.0.2", 0);   // server side: an empty list, ip, port
class NetworkFileSync : public LegacyNetworkBehaviour {
public:
    static constexpr std::uint8_t kChannel = 0;

    static constexpr std::int32_t kRpcHoloStartSync = 172905912;
    static constexpr std::int32_t kRpcHoloFileSharing = 178534555;
    static constexpr std::int32_t kRpcFileSharingMessage = 1829117442;
    static constexpr std::int32_t kRpcUpdateControllerSynced = 1057483386;
    static constexpr std::int32_t kRpcReceiveFiles = 2128632687;
    static constexpr std::int32_t kCmdHideProgressDialog = 1814902588;
    static constexpr std::int32_t kCmdFileSharingMessage = 1580008364;
    static constexpr std::int32_t kCmdHoloFileSharing = 1437418289;
    static constexpr std::int32_t kCmdFilesReceived = 1341353683;

    using OptionalText = std::optional<std::string_view>;
    using OptionalTexts = std::optional<std::span<const std::string>>;

    NetworkFileSync() { RegisterCalls(); }

    // Registers the nine receivers and the script "NetworkFileSync" on channel 0, once per process.
    static void RegisterCalls();
    // The nine calls with their arguments, in registration order (for the printed catalogue).
    static const CallCatalogue& Catalogue();

    // Runs after the (empty) body of every command received on a server, with the arguments in call
    // order (strings and arrays never absent: absence does not survive the wire). Null for none.
    using CommandObserver =
        std::function<void(std::string_view callName, const Arguments& arguments, ConnectionId sender)>;
    static void SetCommandObserver(CommandObserver observer);

    void RpcHoloStartSync(OptionalText holoIp);
    void RpcHoloFileSharing(OptionalText serverMsg, OptionalTexts filePaths);
    void RpcFileSharingMessage(OptionalText serverMsg, OptionalTexts filePaths);
    void RpcUpdateControllerSynced(bool value);
    void RpcReceiveFiles(OptionalTexts filePaths, OptionalText ip, std::int32_t port);

    void CmdHideProgressDialog();
    void CmdFileSharingMessage(OptionalText clientMsg, OptionalTexts filePaths);
    void CmdHoloFileSharing(OptionalText clientMsg, OptionalTexts filePaths);
    void CmdFilesReceived(bool filesRecived);

private:
    // The guards of a sender; false when the call goes no further.
    bool MaySendCommand(std::string_view callName) const;
    bool MaySendClientCall(std::string_view callName) const;
};

} // namespace orvane
