// orvane-fault-hostile-controller: a controller that speaks the link's wire but misbehaves, for
// the fault suite. It answers discovery (after a burst of replies with wrong handshakes), accepts
// the remote, spawns its player object and answers the board setup correctly; then it sends
// malformed argument blocks for every client call of the catalogue, oversized counts, unknown
// call ids, payloads that are not binary object payloads or are deep, cyclic or huge, and finally
// a flood of client calls (and of wrong discovery replies) at a set rate for a set time. Every
// command it receives goes to the event file as a JSON line with the wall-clock time in µs, so a
// test can see that presses still arrive, and when.
//
//   orvane-fault-hostile-controller --listen 10.77.0.1 --handshake 42 --events FILE
//       [--discovery-port 47777] [--transport-port 7777] [--rate 10000] [--flood-seconds 10]
#include "link/NetworkController.h"
#include "link/NetworkVitals.h"
#include "platform/net/DiscoveryDatagram.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/MessageCodec.h"
#include "platform/net/NetworkReader.h"
#include "platform/net/NetworkWriter.h"
#include "platform/net/RemoteCalls.h"
#include "platform/net/UdpSocket.h"
#include "records/CharactersToLoad.h"
#include "records/ObjectSerilazer.h"

#include <CLI/CLI.hpp>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

namespace orvane {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

std::atomic<bool> gStop{false};

long long NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Events from the transport and the discovery socket, handed to the main thread.
template <typename T> class Inbox {
public:
    void Post(T item) {
        std::lock_guard lock(_mutex);
        _items.push_back(std::move(item));
        _ready.notify_one();
    }
    std::optional<T> Take(std::chrono::milliseconds timeout) {
        std::unique_lock lock(_mutex);
        if (!_ready.wait_for(lock, timeout, [&] { return !_items.empty(); }))
            return std::nullopt;
        T item = std::move(_items.front());
        _items.pop_front();
        return item;
    }

private:
    std::mutex _mutex;
    std::condition_variable _ready;
    std::deque<T> _items;
};

// The binary object payloads a hostile controller sends where a patient list belongs.
namespace payload {

void Int(Bytes& out, std::int32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
}
void Text(Bytes& out, std::string_view text) { // length-prefixed, 7 bits a byte
    std::uint32_t length = static_cast<std::uint32_t>(text.size());
    do {
        out.push_back(static_cast<std::uint8_t>((length & 0x7F) | (length > 0x7F ? 0x80 : 0)));
        length >>= 7;
    } while (length);
    out.insert(out.end(), text.begin(), text.end());
}
Bytes Header() {
    Bytes out{0x00};
    Int(out, 10);
    Int(out, -1);
    Int(out, 1);
    Int(out, 0);
    out.push_back(0x0C); // the library record
    Int(out, 2);
    Text(out, "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    return out;
}
// A class record with one member of type Object, whose value follows.
void Node(Bytes& out, std::int32_t id) {
    out.push_back(0x05);
    Int(out, id);
    Text(out, "CharactersToLoad");
    Int(out, 1);
    Text(out, "next");
    out.push_back(0x02); // member type Object
    Int(out, 2);
}

Bytes Deep(int depth) {
    Bytes out = Header();
    for (int i = 0; i < depth; ++i)
        Node(out, 10 + i); // ids clear of the library's

    out.push_back(0x0A); // null
    out.push_back(0x0B); // end
    return out;
}
Bytes Cyclic() {
    Bytes out = Header();
    Node(out, 10);
    Node(out, 11);
    out.push_back(0x09); // a reference back to the first node
    Int(out, 10);
    out.push_back(0x0B);
    return out;
}
Bytes HugeArray() { // claims two billion bytes, carries four
    Bytes out = Header();
    out.push_back(0x0F);
    Int(out, 1);
    Int(out, 0x7FFFFFFF);
    out.push_back(0x02);
    Int(out, 0);
    return out;
}
Bytes HugeString() { // a string that claims 2 GiB
    Bytes out = Header();
    out.push_back(0x06);
    Int(out, 1);
    for (std::uint8_t b : {0xFF, 0xFF, 0xFF, 0xFF, 0x07})
        out.push_back(b);
    out.push_back('x');
    return out;
}
Bytes Junk(std::size_t size) {
    Bytes out(size);
    std::uint32_t state = 2463534242u;
    for (auto& b : out) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        b = static_cast<std::uint8_t>(state);
    }
    return out;
}

} // namespace payload

class HostileController {
public:
    HostileController(std::string listen, std::int64_t handshake, std::uint16_t discoveryPort,
                      std::uint16_t transportPort, int rate, int floodSeconds, const std::string& eventsFile)
        : _listen(std::move(listen)), _handshake(handshake), _discoveryPort(discoveryPort),
          _transportPort(transportPort), _rate(rate), _floodSeconds(floodSeconds), _events(eventsFile) {}

    int Run() {
        auto endpoint = Ipv4Endpoint::Parse(_listen, _transportPort);
        auto any = Ipv4Endpoint::Parse("0.0.0.0", _discoveryPort);
        if (!endpoint || !any || !_events) {
            std::cerr << "hostile controller: bad address or events file\n";
            return 2;
        }
        auto discovery =
            UdpSocket::Open(*any, [this](UdpDatagram datagram) { _datagrams.Post(std::move(datagram)); });
        auto transport = EnetTransport::Listen(
            *endpoint, {}, [this](TransportEvent event) { _inbox.Post(std::move(event)); });
        if (!discovery || !transport) {
            std::cerr << "hostile controller: cannot listen\n";
            return 1;
        }
        _discovery = discovery.Value().get();
        _transport = transport.Value().get();
        std::cout << "listening on " << _listen << ':' << _transport->LocalPort() << std::endl;

        while (!gStop) {
            while (auto datagram = _datagrams.Take(0ms))
                AnswerDiscovery(*datagram);
            if (auto event = _inbox.Take(5ms))
                Handle(*event);
            if (_setupDone && !_attacked && std::chrono::steady_clock::now() > _attackAt) {
                _attacked = true;
                Attack();
            }
        }
        return 0;
    }

private:
    void Log(nlohmann::json line) {
        line["us"] = NowMicros();
        _events << line.dump() << '\n' << std::flush;
    }

    void AnswerDiscovery(const UdpDatagram& datagram) {
        if (!DiscoveryDatagram::ParseRequest(datagram.data, _handshake))
            return;
        _remoteDiscovery = datagram.source;
        // A burst of replies with other handshakes first: the remote must not follow any of them.
        for (int i = 1; i <= 200; ++i)
            SendDatagram(datagram.source, WrongReply(i));
        const std::string uri = "enet://" + _listen + ":" + std::to_string(_transportPort);
        SendDatagram(datagram.source, DiscoveryDatagram::EncodeReply({_handshake, uri, 7}));
    }

    // A datagram that cannot go is simply not counted: the remote may have closed its socket.
    bool SendDatagram(const Ipv4Endpoint& to, std::span<const std::uint8_t> data) {
        return _discovery->SendTo(to, data).Ok();
    }

    Bytes WrongReply(int i) const {
        const std::string uri = "enet://10.77.0.250:" + std::to_string(1000 + i % 500);
        return DiscoveryDatagram::EncodeReply({_handshake ^ (std::int64_t{i} << 8), uri, i});
    }

    void Handle(const TransportEvent& event) {
        if (event.kind == TransportEventKind::Connected) {
            _client = event.connection;
            Log({{"event", "connect"}});
            return;
        }
        if (event.kind == TransportEventKind::Disconnected) {
            Log({{"event", "disconnect"}});
            return;
        }
        auto message = MessageCodec::Decode(event.data);
        if (!message)
            return;
        if (std::holds_alternative<AddPlayerMessage>(message.Value())) {
            SpawnMessage spawn{"Player", kNetId, true, true, {Bytes(9, 0), Bytes{}}};
            Send(spawn);
        } else if (auto* command = std::get_if<CommandMessage>(&message.Value())) {
            OnCommand(command->envelope);
        }
    }

    void OnCommand(const CallEnvelope& envelope) {
        const CallCatalogue& catalogue =
            envelope.componentIndex == 0 ? NetworkController::Catalogue() : NetworkVitals::Catalogue();
        const CatalogueCall* call = nullptr;
        for (const auto& candidate : catalogue.calls)
            if (RemoteCalls::CallId(catalogue.className, candidate.name) == envelope.callId)
                call = &candidate;
        if (!call)
            return;
        nlohmann::json args = nlohmann::json::array();
        try {
            NetworkReader reader(envelope.arguments);
            for (const auto& value : ReadArguments(reader, *call))
                if (auto* text = std::get_if<OptionalString>(&value))
                    args.push_back(text->has_value() ? nlohmann::json(**text) : nlohmann::json());
        } catch (const std::exception&) {
            args = "unreadable";
        }
        Log({{"event", "command"}, {"call", call->name}, {"args", args}});
        if (call->name == "CmdGetCharactersToLoad") {
            auto list = std::make_shared<CharacterList>();
            auto patient = std::make_shared<CharacterToLoad>();
            patient->patientName = "Ann";
            patient->modelName = "Adult_Male";
            patient->clothingOptions = "1";
            list->push_back(patient);
            NetworkWriter writer;
            WriteArgument(writer, ByteArray{*ObjectSerilazer::SerializeToByteArray(
                                      std::make_shared<CharactersToLoad>(list))});
            Call("RpcSetCharactersToLoad", writer.Data());
        } else if (call->name == "CmdResponseSetup") {
            NetworkWriter writer;
            WriteArgument(writer, std::optional<std::vector<std::string>>{{"HelpMe", "Chest Pain"}});
            Call("RpcResponseSetup", writer.Data());
        } else if (call->name == "CmdResendHololensList") {
            NetworkWriter writer;
            WriteArgument(writer, std::optional<std::vector<std::string>>{{"Bay"}});
            WriteArgument(writer, std::optional<std::vector<std::string>>{{"10.77.9.1:18441"}});
            Call("RpcHoloStreamSetup", writer.Data());
            _setupDone = true;
            _attackAt = std::chrono::steady_clock::now() + 1s;
        }
    }

    void Send(const NetworkMessage& message) {
        NetworkWriter writer;
        MessageCodec::Encode(message, writer);
        _transport->Send(_client, Channel::Reliable, writer.Data());
    }
    void SendFrame(std::span<const std::uint8_t> frame) {
        _transport->Send(_client, Channel::Reliable, frame);
    }

    Bytes CallFrame(std::int32_t callId, std::span<const std::uint8_t> arguments,
                    std::uint32_t netId = kNetId, std::int32_t component = 0) const {
        NetworkWriter writer;
        MessageCodec::EncodeCall(RemoteCallKind::ClientCall, {netId, component, callId}, arguments, writer);
        return {writer.Data().begin(), writer.Data().end()};
    }
    void Call(std::string_view name, std::span<const std::uint8_t> arguments) {
        SendFrame(CallFrame(RemoteCalls::CallId(NetworkController::kClassName, name), arguments));
    }

    // Argument blocks no client call can read: cut short, or with counts far past the block.
    static std::vector<Bytes> BadBlocks() {
        return {
            Bytes{},                                   // nothing at all
            Bytes{0x05},                               // one stray byte
            Bytes{0xFF, 0xFF, 'a'},                    // a string of 65534 bytes, one present
            Bytes{0x01, 0x80},                         // a string of 32769: over the limit
            Bytes{0xFF, 0xFF, 0xFF, 0x7F, 0x02, 0x00}, // a string array of two billion
            Bytes{0xFB, 0xFF, 0xFF, 0xFF},             // a string array of −5
            Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xAA},       // a byte array of four billion
            Bytes{0x03, 0x00, 'a'},                    // a string that ends early
        };
    }

    // Frames for the malformed phase and the flood: every client call of both catalogues with
    // every bad block, unknown ids, objects and components that do not exist, broken framing.
    std::vector<Bytes> MalformedFrames() const {
        std::vector<Bytes> frames;
        const CallCatalogue* catalogues[] = {&NetworkController::Catalogue(), &NetworkVitals::Catalogue()};
        for (std::int32_t component = 0; component < 2; ++component)
            for (const auto& call : catalogues[component]->calls) {
                if (call.kind != RemoteCallKind::ClientCall || call.arguments().empty())
                    continue;
                const auto id = RemoteCalls::CallId(catalogues[component]->className, call.name);
                for (const auto& block : BadBlocks())
                    if (!ReadableBy(call, block))
                        frames.push_back(CallFrame(id, block, kNetId, component));
            }
        const Bytes none{};
        frames.push_back(CallFrame(12345, none)); // unknown id
        frames.push_back(CallFrame(0, none));     // unknown id
        frames.push_back(
            CallFrame(RemoteCalls::CallId("NetworkController", "CmdAddDevice"), none)); // a command
        frames.push_back(
            CallFrame(RemoteCalls::CallId("NetworkController", "RpcSetMinVol"), Bytes(4), 999)); // no object
        frames.push_back(
            CallFrame(RemoteCalls::CallId("NetworkController", "RpcSetMinVol"), Bytes(4), kNetId, 7));
        frames.push_back(Bytes{});                       // empty frame
        frames.push_back(Bytes{0xEE, 1, 2, 3});          // unknown type
        frames.push_back(Bytes{0x07, 0x01});             // an envelope cut short
        frames.push_back(Bytes{0x04, 1, 0, 0, 0, 0xAA}); // bytes left over
        frames.push_back(
            Bytes{0x06, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});  // a command to the client
        frames.push_back(Bytes{0x05, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}); // a state change of two billion
        frames.push_back(Bytes{0x03, 0xFF, 0x7F, 'P'});                    // a spawn with an over-long name
        return frames;
    }

    static bool ReadableBy(const CatalogueCall& call, const Bytes& block) {
        try {
            NetworkReader reader(block);
            ReadArguments(reader, call);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    void Attack() {
        Log({{"event", "phase"}, {"name", "malformed"}});
        const auto frames = MalformedFrames();
        for (const auto& frame : frames)
            SendFrame(frame);

        Log({{"event", "phase"}, {"name", "payloads"}});
        const std::vector<Bytes> payloads{
            payload::Junk(64), Bytes{'h', 'e', 'l', 'l', 'o'}, payload::Header(),     payload::Deep(100000),
            payload::Cyclic(), payload::HugeArray(),           payload::HugeString(), payload::Junk(4 << 20)};
        for (const auto& bytes : payloads) {
            NetworkWriter writer;
            WriteArgument(writer, ByteArray{bytes});
            Call("RpcSetCharactersToLoad", writer.Data());
            Call("RpcSetClinicalStates", writer.Data());
        }

        Log({{"event", "phase"}, {"name", "flood"}, {"rate", _rate}, {"seconds", _floodSeconds}});
        // Sent in 1 ms steps; received commands are logged between steps.
        const auto start = std::chrono::steady_clock::now();
        std::size_t next = 0;
        long long sent = 0;
        long long wrongReplies = 0;
        for (int step = 0; step < _floodSeconds * 1000 && !gStop; ++step) {
            const long long due = static_cast<long long>(_rate) * (step + 1) / 1000;
            for (; sent < due; ++sent)
                SendFrame(frames[next++ % frames.size()]);
            if (_remoteDiscovery && SendDatagram(*_remoteDiscovery, WrongReply(step)))
                ++wrongReplies;
            while (auto event = _inbox.Take(0ms))
                Handle(*event);
            std::this_thread::sleep_until(start + std::chrono::milliseconds(step + 1));
        }
        Log({{"event", "phase"}, {"name", "done"}, {"calls", sent}, {"wrongReplies", wrongReplies}});
    }

    static constexpr std::uint32_t kNetId = 1;
    std::string _listen;
    std::int64_t _handshake;
    std::uint16_t _discoveryPort;
    std::uint16_t _transportPort;
    int _rate;
    int _floodSeconds;
    std::ofstream _events;
    Inbox<TransportEvent> _inbox;
    Inbox<UdpDatagram> _datagrams;
    UdpSocket* _discovery = nullptr;
    EnetTransport* _transport = nullptr;
    ConnectionId _client{};
    std::optional<Ipv4Endpoint> _remoteDiscovery;
    bool _setupDone = false;
    bool _attacked = false;
    std::chrono::steady_clock::time_point _attackAt;
};

} // namespace
} // namespace orvane

int main(int argc, char** argv) {
    CLI::App app{"A misbehaving controller for the fault suite"};
    std::string listen;
    std::int64_t handshake = 0;
    std::uint16_t discoveryPort = 47777;
    std::uint16_t transportPort = 7777;
    int rate = 10000;
    int floodSeconds = 10;
    std::string events;
    app.add_option("--listen", listen, "IPv4 address to listen on")->required();
    app.add_option("--handshake", handshake, "The installation's handshake")->required();
    app.add_option("--events", events, "File for the JSON event lines")->required();
    app.add_option("--discovery-port", discoveryPort);
    app.add_option("--transport-port", transportPort);
    app.add_option("--rate", rate, "Client calls a second during the flood")->check(CLI::Range(1, 100000));
    app.add_option("--flood-seconds", floodSeconds)->check(CLI::Range(0, 60));
    CLI11_PARSE(app, argc, argv);
    std::signal(SIGTERM, [](int) { orvane::gStop = true; });
    std::signal(SIGINT, [](int) { orvane::gStop = true; });
    return orvane::HostileController(listen, handshake, discoveryPort, transportPort, rate, floodSeconds,
                                     events)
        .Run();
}
