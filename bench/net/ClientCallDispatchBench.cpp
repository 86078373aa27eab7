// Receiving side of a client call: decode the frame, find the call by id, read a four-string
// argument block in the receiver. Target: at least 2 million calls per second on one core.
#include "platform/net/MessageCodec.h"
#include "platform/net/NetworkReader.h"
#include "platform/net/NetworkWriter.h"
#include "platform/net/RemoteCallTarget.h"
#include "platform/net/RemoteCalls.h"

#include <benchmark/benchmark.h>
#include <string>

namespace orvane {
namespace {

struct Receiver : RemoteCallTarget {
    std::size_t textBytes = 0;
};

void ReceiveFourStrings(RemoteCallTarget& target, NetworkReader& arguments, ConnectionId) {
    auto& receiver = static_cast<Receiver&>(target);
    for (int i = 0; i < 4; ++i)
        receiver.textBytes += arguments.ReadString().value_or("").size();
}

void DecodeAndDispatchClientCalls(benchmark::State& state) {
    RemoteCalls calls;
    // A catalogue-sized table, so the lookup is not a one-entry map.
    for (int i = 0; i < 40; ++i)
        calls.Register("NetworkController", "RpcFiller" + std::to_string(i), RemoteCallKind::ClientCall,
                       RequiresAuthority::No, ReceiveFourStrings);
    const std::int32_t id = calls.Register("NetworkController", "RpcFourStrings", RemoteCallKind::ClientCall,
                                           RequiresAuthority::No, ReceiveFourStrings);

    NetworkWriter arguments;
    for (const char* text : {"Ann", "Chest pain, sweating", "Adult male model", "10.0.0.17"})
        arguments.WriteString(text);
    NetworkWriter frame;
    MessageCodec::Encode(
        ClientCallMessage{
            {7, 0, id, std::vector<std::uint8_t>(arguments.Data().begin(), arguments.Data().end())}},
        frame);

    Receiver receiver;
    for (auto _ : state) {
        NetResult<NetworkMessage, NetworkReadError> message = MessageCodec::Decode(frame.Data());
        const CallEnvelope& envelope = std::get<ClientCallMessage>(*message).envelope;
        const RemoteCall* call = calls.Find(envelope.callId);
        NetworkReader reader(envelope.arguments);
        call->receiver(receiver, reader, ConnectionId{1});
    }
    benchmark::DoNotOptimize(receiver.textBytes);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DecodeAndDispatchClientCalls);

} // namespace
} // namespace orvane
