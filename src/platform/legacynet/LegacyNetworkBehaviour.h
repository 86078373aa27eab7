#pragma once

#include "platform/legacynet/LegacyMessageType.h"
#include "platform/legacynet/LegacyRemoteCalls.h"
#include "platform/legacynet/LegacyWriter.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvane {

class LegacyNetworkIdentity;
class LegacyNetworkManager;

// Thrown by a receiver whose target object does not carry the receiving class.
class LegacyCastError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Base of a networked component on the legacy layer. Its object carries a LegacyNetworkIdentity;
// the layer is the scene's LegacyNetworkManager. The class's senders write their calls with
// SendCommand / SendClientCall; its receivers, registered in LegacyRemoteCalls, find the component
// with TargetOf. Main thread only.
//
//   void CmdFilesReceived(bool filesRecived) {
//       SendCommand(kCmdFilesReceived, "CmdFilesReceived", 0, [&](LegacyWriter& w) {
//       w.WriteBool(filesRecived); });
//   }
class LegacyNetworkBehaviour : public Component {
public:
    // The scene's legacy manager, or nullptr when the scene has none.
    LegacyNetworkManager* layer() const;
    bool isClientActive() const;
    bool isServerActive() const;
    // The identity on this object; throws NullReferenceError when the object has none.
    LegacyNetworkIdentity& identity() const;

    // The receiving component of class T on the invocation's target; throws LegacyCastError.
    template <typename T> static T& TargetOf(const LegacyInvocation& invocation);

protected:
    // Writes message type 5 (2), the call id, the object's net id and then the arguments with
    // writeArguments(writer), and hands the message to the layer. A value the wire form cannot
    // carry throws LegacyWriteError and nothing is sent.
    template <typename WriteArguments>
    void SendCommand(std::int32_t callId, std::string_view callName, std::uint8_t channel,
                     WriteArguments&& writeArguments) {
        Hand(LegacyMessageType::Command, callName, channel,
             Write(LegacyMessageType::Command, callId, writeArguments));
    }
    template <typename WriteArguments>
    void SendClientCall(std::int32_t callId, std::string_view callName, std::uint8_t channel,
                        WriteArguments&& writeArguments) {
        Hand(LegacyMessageType::ClientCall, callName, channel,
             Write(LegacyMessageType::ClientCall, callId, writeArguments));
    }

private:
    template <typename WriteArguments>
    const LegacyWriter& Write(LegacyMessageType type, std::int32_t callId, WriteArguments& writeArguments) {
        LegacyWriter& writer = BeginMessage(type, callId);
        writeArguments(writer);
        writer.FinishMessage();
        return writer;
    }
    // The shared scratch writer, emptied, with the message's header written.
    LegacyWriter& BeginMessage(LegacyMessageType type, std::int32_t callId);
    void Hand(LegacyMessageType type, std::string_view callName, std::uint8_t channel,
              const LegacyWriter& message);
};

template <typename T> T& LegacyNetworkBehaviour::TargetOf(const LegacyInvocation& invocation) {
    if (T* component = invocation.target.GetComponent<T>())
        return *component;
    throw LegacyCastError("cast error: object '" + invocation.target.name() + "' carries no " +
                          invocation.call.className);
}

} // namespace orvane
