#include "link/NetworkFileSync.h"

#include "platform/device/Log.h"
#include "platform/legacynet/LegacyNetworkManager.h"
#include "platform/legacynet/LegacyReader.h"
#include "platform/legacynet/LegacyScriptTable.h"
#include "platform/net/RemoteCalls.h"

namespace orvane {

namespace {

constexpr std::string_view kClassName = "NetworkFileSync";

// A client call's receiver: the side guard, then its arguments read in order and dropped; the
// body is empty on this remote.
template <typename ReadArguments> LegacyReceiver ClientCallReceiver(ReadArguments readArguments) {
    return [readArguments](const LegacyInvocation& invocation) {
        if (!invocation.layer.isClientActive()) {
            log::Error("{}",
                       RemoteCalls::WrongSideLine(RemoteCallKind::ClientCall, invocation.call.callName));
            return;
        }
        readArguments(invocation.arguments);
        LegacyNetworkBehaviour::TargetOf<NetworkFileSync>(invocation);
    };
}

NetworkFileSync::CommandObserver& Observer() {
    static NetworkFileSync::CommandObserver observer;
    return observer;
}

template <typename ReadArguments> LegacyReceiver CommandReceiver(ReadArguments readArguments) {
    return [readArguments](const LegacyInvocation& invocation) {
        if (!invocation.layer.isServerActive()) {
            log::Error("{}", RemoteCalls::WrongSideLine(RemoteCallKind::Command, invocation.call.callName));
            return;
        }
        const Arguments arguments = readArguments(invocation.arguments);
        LegacyNetworkBehaviour::TargetOf<NetworkFileSync>(invocation);
        if (Observer())
            Observer()(invocation.call.callName, arguments, invocation.sender);
    };
}

Arguments ReadNothing(LegacyReader&) {
    return {};
}
Arguments ReadMessageAndPaths(LegacyReader& reader) {
    OptionalString message = reader.ReadString();
    StringArray paths;
    for (std::string& path : reader.ReadStringArray())
        paths.emplace_back(std::move(path));
    return {std::move(message), OptionalStringArray(std::move(paths))};
}

} // namespace

const CallCatalogue& NetworkFileSync::Catalogue() {
    using enum ArgumentType;
    constexpr auto kCommand = RemoteCallKind::Command;
    constexpr auto kClientCall = RemoteCallKind::ClientCall;
    static const CallCatalogue catalogue{
        kClassName,
        {
            {"CmdHideProgressDialog", kCommand, {}},
            {"CmdFileSharingMessage", kCommand, {{"clientMsg", String}, {"filePaths", Strings}}},
            {"CmdHoloFileSharing", kCommand, {{"clientMsg", String}, {"filePaths", Strings}}},
            {"CmdFilesReceived", kCommand, {{"filesRecived", Bool}}},
            {"RpcHoloStartSync", kClientCall, {{"holoIp", String}}},
            {"RpcHoloFileSharing", kClientCall, {{"serverMsg", String}, {"filePaths", Strings}}},
            {"RpcFileSharingMessage", kClientCall, {{"serverMsg", String}, {"filePaths", Strings}}},
            {"RpcUpdateControllerSynced", kClientCall, {{"value", Bool}}},
            {"RpcReceiveFiles", kClientCall, {{"filePaths", Strings}, {"ip", String}, {"port", Int}}},
        },
    };
    return catalogue;
}

void NetworkFileSync::RegisterCalls() {
    static const bool registered = [] {
        LegacyRemoteCalls& calls = LegacyRemoteCalls::Shared();
        const auto command = [&](std::string_view name, std::int32_t id, LegacyReceiver receiver) {
            calls.Register(LegacyCallKind::Command, kClassName, name, id, std::move(receiver));
        };
        const auto clientCall = [&](std::string_view name, std::int32_t id, LegacyReceiver receiver) {
            calls.Register(LegacyCallKind::ClientCall, kClassName, name, id, std::move(receiver));
        };
        command("CmdHideProgressDialog", kCmdHideProgressDialog, CommandReceiver(ReadNothing));
        command("CmdFileSharingMessage", kCmdFileSharingMessage, CommandReceiver(ReadMessageAndPaths));
        command("CmdHoloFileSharing", kCmdHoloFileSharing, CommandReceiver(ReadMessageAndPaths));
        command("CmdFilesReceived", kCmdFilesReceived,
                CommandReceiver([](LegacyReader& r) { return Arguments{r.ReadBool()}; }));
        clientCall("RpcHoloStartSync", kRpcHoloStartSync,
                   ClientCallReceiver([](LegacyReader& r) { r.ReadString(); }));
        clientCall("RpcHoloFileSharing", kRpcHoloFileSharing, ClientCallReceiver(ReadMessageAndPaths));
        clientCall("RpcFileSharingMessage", kRpcFileSharingMessage, ClientCallReceiver(ReadMessageAndPaths));
        clientCall("RpcUpdateControllerSynced", kRpcUpdateControllerSynced,
                   ClientCallReceiver([](LegacyReader& r) { r.ReadBool(); }));
        clientCall("RpcReceiveFiles", kRpcReceiveFiles, ClientCallReceiver([](LegacyReader& r) {
                       r.ReadStringArray();
                       r.ReadString();
                       r.ReadInt();
                   }));
        LegacyScriptTable::Shared().Register(kClassName, kChannel);
        return true;
    }();
    (void)registered;
}

void NetworkFileSync::SetCommandObserver(CommandObserver observer) {
    Observer() = std::move(observer);
}

bool NetworkFileSync::MaySendCommand(std::string_view callName) const {
    if (!isClientActive()) {
        log::Error("Command function {} called on server.", callName);
        return false;
    }
    // A host runs the command's body, empty here, in place of sending it.
    return !isServerActive();
}

bool NetworkFileSync::MaySendClientCall(std::string_view callName) const {
    if (!isServerActive()) {
        log::Error("RPC Function {} called on client.", callName);
        return false;
    }
    return true;
}

void NetworkFileSync::RpcHoloStartSync(OptionalText holoIp) {
    if (MaySendClientCall("RpcHoloStartSync"))
        SendClientCall(kRpcHoloStartSync, "RpcHoloStartSync", kChannel,
                       [&](LegacyWriter& w) { w.WriteString(holoIp); });
}

void NetworkFileSync::RpcHoloFileSharing(OptionalText serverMsg, OptionalTexts filePaths) {
    if (MaySendClientCall("RpcHoloFileSharing"))
        SendClientCall(kRpcHoloFileSharing, "RpcHoloFileSharing", kChannel, [&](LegacyWriter& w) {
            w.WriteString(serverMsg);
            w.WriteStringArray(filePaths);
        });
}

void NetworkFileSync::RpcFileSharingMessage(OptionalText serverMsg, OptionalTexts filePaths) {
    if (MaySendClientCall("RpcFileSharingMessage"))
        SendClientCall(kRpcFileSharingMessage, "RpcFileSharingMessage", kChannel, [&](LegacyWriter& w) {
            w.WriteString(serverMsg);
            w.WriteStringArray(filePaths);
        });
}

void NetworkFileSync::RpcUpdateControllerSynced(bool value) {
    if (MaySendClientCall("RpcUpdateControllerSynced"))
        SendClientCall(kRpcUpdateControllerSynced, "RpcUpdateControllerSynced", kChannel,
                       [&](LegacyWriter& w) { w.WriteBool(value); });
}

void NetworkFileSync::RpcReceiveFiles(OptionalTexts filePaths, OptionalText ip, std::int32_t port) {
    if (MaySendClientCall("RpcReceiveFiles"))
        SendClientCall(kRpcReceiveFiles, "RpcReceiveFiles", kChannel, [&](LegacyWriter& w) {
            w.WriteStringArray(filePaths);
            w.WriteString(ip);
            w.WriteInt(port);
        });
}

void NetworkFileSync::CmdHideProgressDialog() {
    if (MaySendCommand("CmdHideProgressDialog"))
        SendCommand(kCmdHideProgressDialog, "CmdHideProgressDialog", kChannel, [](LegacyWriter&) {});
}

void NetworkFileSync::CmdFileSharingMessage(OptionalText clientMsg, OptionalTexts filePaths) {
    if (MaySendCommand("CmdFileSharingMessage"))
        SendCommand(kCmdFileSharingMessage, "CmdFileSharingMessage", kChannel, [&](LegacyWriter& w) {
            w.WriteString(clientMsg);
            w.WriteStringArray(filePaths);
        });
}

void NetworkFileSync::CmdHoloFileSharing(OptionalText clientMsg, OptionalTexts filePaths) {
    if (MaySendCommand("CmdHoloFileSharing"))
        SendCommand(kCmdHoloFileSharing, "CmdHoloFileSharing", kChannel, [&](LegacyWriter& w) {
            w.WriteString(clientMsg);
            w.WriteStringArray(filePaths);
        });
}

void NetworkFileSync::CmdFilesReceived(bool filesRecived) {
    if (MaySendCommand("CmdFilesReceived"))
        SendCommand(kCmdFilesReceived, "CmdFilesReceived", kChannel,
                    [&](LegacyWriter& w) { w.WriteBool(filesRecived); });
}

} // namespace orvane
