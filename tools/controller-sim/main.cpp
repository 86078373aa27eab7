// orvane-controller-sim: a stand-in for the Orvane Controller on the link, driven by a scenario.
//
//   orvane-controller-sim tools/controller-sim/example-scenario.toml --events events.jsonl
//       --listen 127.0.0.1 --set transport.port=17777 --set discovery.port=47778
//
// Prints "discovery on port N", then "listening on ADDRESS:PORT" once it accepts connections and
// answers discovery; stops on SIGINT or SIGTERM. Exit status 2 for bad input (scenario, settings,
// command line, a voice file or folder), 1 when it cannot listen. --record-voice DIR writes each
// client's voice to DIR/voice-<net id>.wav; --say FILE plays speech into the voice chat. With --legacy it
// serves the legacy layer instead and prints "legacy discovery on port N" and "listening on 0.0.0.0:PORT".
#include "EventLog.h"
#include "LegacySimulatedController.h"
#include "LegacySimulatorScene.h"
#include "Scenario.h"
#include "SimulatorScene.h"
#include "SimulatorVoice.h"
#include "VoiceRecorder.h"
#include "platform/device/Log.h"
#include "platform/device/SettingsLoader.h"
#include "platform/legacynet/LegacyDiscovery.h"
#include "platform/net/Ipv4Endpoint.h"
#include "platform/net/NetworkDiscovery.h"
#include "platform/net/NetworkManager.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/voicechat/VoicePacket.h"

#include <CLI/CLI.hpp>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <random>
#include <thread>

namespace {

using namespace orvane;

// The longest the loop sleeps without network traffic: the resolution of the timed events.
constexpr auto kIdleWait = std::chrono::milliseconds(10);

// Ends the frame loop on SIGINT or SIGTERM. The signals are blocked in every thread from the
// start and taken here by sigwait, so one that arrives early still ends the program cleanly.
class StopOnSignal {
public:
    StopOnSignal() {
        sigemptyset(&_signals);
        sigaddset(&_signals, SIGINT);
        sigaddset(&_signals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &_signals, nullptr);
    }

    void WatchFor(MainThreadQueue& queue) {
        _watcher = std::thread([this, &queue] {
            int received = 0;
            sigwait(&_signals, &received);
            log::Debug("controller-sim: {}, stopping.", received == SIGINT ? "SIGINT" : "SIGTERM");
            // Posts before it sets the flag: once the loop sees the flag, Run may destroy the queue.
            queue.Post([] {}); // wakes the loop
            _stopped.store(true);
        });
    }

    bool stopped() const { return _stopped.load(); }

    ~StopOnSignal() {
        if (_watcher.joinable())
            _watcher.join();
    }

private:
    sigset_t _signals;
    std::atomic<bool> _stopped = false;
    std::thread _watcher;
};

int Run(int argc, char** argv) {
    StopOnSignal stop;

    CLI::App app("Stands in for the Orvane Controller: answers discovery and serves the remote's commands",
                 "orvane-controller-sim");
    std::string scenarioFile;
    std::string eventsFile;
    std::string listenAddress = "0.0.0.0";
    SettingsSources sources;
    sources.environment = SettingsSources::ProcessEnvironment();
    app.add_option("scenario", scenarioFile, "the scenario file (TOML, see docs/controller-sim.md)")
        ->required();
    app.add_option("--events", eventsFile, "write one JSON line per connection, disconnection and command");
    app.add_option("--listen", listenAddress, "IPv4 address the transport listens on (default 0.0.0.0)");
    bool legacy = false;
    app.add_flag(
        "--legacy", legacy,
        "serve the legacy layer (its broadcast discovery and the file-sync calls) instead of the link");
    std::string recordVoiceDirectory;
    std::vector<std::string> sayFiles;
    std::optional<double> sayAt;
    app.add_option("--record-voice", recordVoiceDirectory,
                   "write each client's voice to DIR/voice-<net id>.wav (made when missing)");
    app.add_option("--say", sayFiles,
                   "play this WAV file into the voice chat (repeat for more, played in turn)")
        ->allow_extra_args(false); // one file per --say, so a file never takes the scenario's place
    app.add_option("--say-at", sayAt,
                   "start --say this many seconds after start (default: once the first client is ready)")
        ->check(CLI::NonNegativeNumber);
    sources.AddOptions(app);
    CLI11_PARSE(app, argc, argv);
    if (legacy && (!recordVoiceDirectory.empty() || !sayFiles.empty())) {
        log::Error("controller-sim: --record-voice and --say need the link; the legacy layer has no voice");
        return 2;
    }
    if (sayAt && sayFiles.empty()) {
        log::Error("controller-sim: --say-at without --say");
        return 2;
    }

    ScenarioLoadResult loaded = Scenario::Load(scenarioFile);
    for (const std::string& problem : loaded.errors)
        log::Error("controller-sim: {}", problem);
    if (!loaded.scenario)
        return 2;
    const Scenario& scenario = *loaded.scenario;

    sources.programSettings = scenario.settings;
    SettingsLoadResult settings = SettingsLoader::Load(sources);
    for (const SettingError& problem : settings.errors)
        log::Error("controller-sim: {}", problem.Text());
    if (!settings.errors.empty())
        return 2;
    Settings::Install(settings.settings);
    log::SetLevel(*log::ParseLevel(Settings::Current().GetString("logLevel")));
    if (legacy && !Settings::Current().Has("legacyDiscovery.key")) {
        log::Error(
            "controller-sim: no legacyDiscovery.key: set it in the scenario's [legacyDiscovery] table, "
            "with --set or ORVANE_LEGACY_DISCOVERY_KEY");
        return 2;
    }
    if (!legacy && !Settings::Current().Has("discovery.handshake")) {
        log::Error(
            "controller-sim: no discovery.handshake: set it in the scenario's [discovery] table, with --set "
            "or ORVANE_DISCOVERY_HANDSHAKE");
        return 2;
    }

    if (!Ipv4Endpoint::Parse(listenAddress, 0)) {
        log::Error("controller-sim: --listen {}: not an IPv4 address", listenAddress);
        return 2;
    }

    std::unique_ptr<EventLog> eventLog;
    if (!eventsFile.empty()) {
        std::string error;
        eventLog = EventLog::Open(eventsFile, error);
        if (!eventLog) {
            log::Error("controller-sim: cannot write the event log {}: {}", eventsFile, error);
            return 2;
        }
    }

    std::optional<VoiceRecorder> recorder;
    if (!recordVoiceDirectory.empty()) {
        recorder.emplace(recordVoiceDirectory);
        if (!recorder->IsOpen()) {
            log::Error("controller-sim: --record-voice: {}", recorder->error());
            return 2;
        }
    }
    std::optional<VoiceSpeaker> speech;
    const std::uint64_t speakerId = std::uint64_t{std::random_device{}()} << 32 | std::random_device{}();
    if (!sayFiles.empty()) {
        VoiceSpeaker::Opened opened =
            SimulatorVoice::LoadSpeech({sayFiles.begin(), sayFiles.end()}, speakerId);
        if (!opened.speaker) {
            log::Error("controller-sim: --say: {}", opened.error);
            return 2;
        }
        speech = std::move(opened.speaker);
    }

    MainThreadQueue queue; // outlives the scene, whose network objects post to it
    Scene scene;
    RealClock clock;
    FrameLoop loop(scene, clock, queue);
    const auto serve = [&](auto& simulator) {
        stop.WatchFor(queue);
        while (!stop.stopped()) {
            loop.Step();
            queue.WaitForPost(kIdleWait);
        }
        simulator.Stop();
        return 0;
    };
    if (legacy) {
        LegacySimulatorScene simulator(scene, queue, Settings::Current(), scenario, eventLog.get());
        if (!simulator.Start())
            return 1;
        std::printf("legacy discovery on port %u\n",
                    static_cast<unsigned>(simulator.discovery().broadcastPort));
        std::printf("listening on 0.0.0.0:%u\n", static_cast<unsigned>(simulator.controller().serverPort()));
        std::fflush(stdout);
        return serve(simulator);
    }
    SimulatorScene simulator(scene, queue, Settings::Current(), scenario, listenAddress, eventLog.get());
    if (recorder || speech) {
        GameObject& voiceObject = scene.CreateGameObject("Voice");
        voiceObject.SetActive(false);
        auto& voice = voiceObject.AddComponent<SimulatorVoice>();
        voice.manager = &simulator.manager();
        voice.recorder = recorder ? &*recorder : nullptr;
        voice.speaker = std::move(speech);
        voice.sayAt = sayAt;
        voiceObject.SetActive(true);
        if (voice.speaker)
            log::Debug("controller-sim: --say speaks as net id {}, player name {}.",
                       SimulatorVoice::kSpeakerNetId, VoicePlayerName(speakerId));
    }
    if (!simulator.Start())
        return 1;
    std::printf("discovery on port %u\n", static_cast<unsigned>(simulator.discovery().advertisingPort()));
    std::printf("listening on %s:%u\n", listenAddress.c_str(),
                static_cast<unsigned>(simulator.manager().server().port()));
    std::fflush(stdout);
    const int status = serve(simulator);
    if (recorder) {
        // Finishes the files (their headers carry the sizes), on SIGTERM as on SIGINT.
        recorder->Close();
        for (const std::filesystem::path& file : recorder->files())
            log::Debug("controller-sim: recorded {}.", file.string());
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    return Run(argc, argv);
}
