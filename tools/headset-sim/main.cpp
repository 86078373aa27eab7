// orvane-headset-sim: mock device portals of HoloLens headsets on loopback, for the live view.
//
//   orvane-headset-sim --listen 127.0.0.1:8001 --listen 127.0.0.1:8002
//       --set devicePortalUser=admin --set devicePortalPasswordFile=/run/secrets/portal
//   orvane-headset-sim --listen 127.0.0.1:8001 --no-login
//
//   orvane-headset-sim --listen 127.0.0.1:8001 --no-login --silent-after 30 --silent-for 10
//
// Prints "listening on ADDRESS:PORT" per headset once it accepts connections; stops on SIGINT or
// SIGTERM. SIGUSR1 makes every headset stop answering, the next one makes them answer again.
#include "HeadsetPortal.h"
#include "platform/device/Log.h"
#include "platform/device/SettingsLoader.h"

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <memory>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace orvane;

// Looks beside the running program first: /opt/x/bin/tool leads to
// /opt/x/share/orvane-talk/headset-sim. The error_code overloads keep a failed lookup from
// throwing, so an unreadable link or an absent folder ends at the fallback. The result is only the
// default of --clips.
std::filesystem::path DefaultClipFolder() {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        std::filesystem::path installed =
            executable.parent_path().parent_path() / "share" / "orvane-talk" / "headset-sim";
        if (std::filesystem::is_directory(installed, error))
            return installed;
    }
    return ORVANE_HEADSET_SIM_CLIP_FOLDER;
}

std::optional<StreamClips> LoadClips(const std::filesystem::path& folder) {
    std::string error;
    std::optional<LoopingClip> medium = LoopingClip::Load(folder / "live_med.mp4", error);
    // The second clip is tried only when the first has loaded, so `error` still holds the first
    // one's reason and the single check on `low` covers both.
    std::optional<LoopingClip> low =
        medium ? LoopingClip::Load(folder / "live_low.mp4", error) : std::nullopt;
    if (!low) {
        log::Error("headset-sim: {}", error);
        return std::nullopt;
    }
    return StreamClips{std::move(*medium), std::move(*low)};
}

// Checks the options, settings, addresses and clips before it opens a port, then starts one server
// thread per headset and waits for signals. Returns 2 for bad settings or addresses, 1 when the
// clips cannot be loaded or a port cannot be bound, and 0 after a stop by signal.
int Run(int argc, char** argv) {
    // SIGINT and SIGTERM are taken by sigwait once the portals run; blocked from the start, so one
    // that comes early still ends the program cleanly, and inherited by every thread started later.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Unblocked, SIGUSR1 would end the process by default. Blocked, an early one stays pending
    // until sigwait takes it; several that arrive before then count as one.
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    CLI::App app("Mock HoloLens device portals serving endless live MP4 streams", "orvane-headset-sim");
    std::vector<std::string> listen;
    bool allowRemote = false;
    bool noLogin = false;
    std::string clipFolder = DefaultClipFolder().string();
    SettingsSources sources;
    sources.environment = SettingsSources::ProcessEnvironment();
    app.add_option("--listen", listen, "ADDRESS:PORT of one headset (repeatable; port 0: any free port)")
        ->required();
    app.add_flag("--allow-remote", allowRemote, "also listen on addresses other than loopback");
    app.add_flag("--no-login", noLogin,
                 "serve every request without a login, as a portal with authentication switched off "
                 "(the credential settings are then not used)");
    app.add_option("--clips", clipFolder, "folder with live_med.mp4 and live_low.mp4 (fragmented MP4)");
    // Kept optional because 0 is a valid length of its own (every frame alone), while no value
    // selects the keyframe interval in LoopingClip::PieceEnd.
    std::optional<double> fragmentSeconds;
    app.add_option("--fragment-seconds", fragmentSeconds,
                   "length of the fragments sent, each when its last frame is due (0: one per frame; "
                   "default: one per keyframe interval, as a headset's portal sends)")
        ->check(CLI::Range(0.0, 60.0));
    double batteryPercent = 80;
    app.add_option("--battery-percent", batteryPercent,
                   "the first headset's battery at the start, in percent; each further one starts 25 "
                   "lower (below 10: 90 higher); each drains 6 %/min, at 10 % charges 15 %/min to "
                   "full, and so on")
        ->check(CLI::Range(10.0, 100.0));
    std::optional<double> silentAfter;
    std::optional<double> silentFor;
    app.add_option("--silent-after", silentAfter,
                   "answer for S seconds, then stop answering for --silent-for seconds, and again "
                   "(SIGUSR1 also switches it)")
        ->check(CLI::PositiveNumber);
    app.add_option("--silent-for", silentFor, "seconds without an answer, after --silent-after")
        ->check(CLI::PositiveNumber);
    sources.AddOptions(app);
    CLI11_PARSE(app, argc, argv);
    // The cycle below reads both values once --silent-after is there, so one without the other has
    // to be refused here.
    if (silentAfter.has_value() != silentFor.has_value()) {
        log::Error("headset-sim: give --silent-after and --silent-for together");
        return 2;
    }

    SettingsLoadResult loaded = SettingsLoader::Load(sources);
    // Reports all the problems before giving up, so they can be corrected in one go.
    for (const SettingError& problem : loaded.errors)
        log::Error("headset-sim: {}", problem.Text());
    if (!loaded.errors.empty())
        return 2;
    if (!noLogin &&
        (!loaded.settings.Has("devicePortalUser") || !loaded.settings.Has("devicePortalPassword"))) {
        log::Error("headset-sim: set devicePortalUser and devicePortalPassword (--set, environment or "
                   "settings file), or give --no-login");
        return 2;
    }

    std::vector<ListenAddress> addresses;
    for (const std::string& text : listen) {
        std::string error;
        std::optional<ListenAddress> address = ListenAddress::Parse(text, error);
        if (!address) {
            log::Error("headset-sim: --listen: {}", error);
            return 2;
        }
        // Every address is checked before the first portal starts, so a refused one leaves no
        // headset running.
        if (!address->IsLoopback() && !allowRemote) {
            log::Error(
                "headset-sim: --listen {}: not a loopback address (add --allow-remote to serve the network)",
                text);
            return 2;
        }
        addresses.push_back(*address);
    }

    std::optional<StreamClips> clips = LoadClips(clipFolder);
    if (!clips)
        return 1;
    std::optional<BasicAuth> auth;
    if (!noLogin)
        auth.emplace(loaded.settings.GetString("devicePortalUser"),
                     loaded.settings.GetString("devicePortalPassword"));

    // The portals keep references to the clips, login, stop signal and silence, so these are
    // declared before the portals and destroyed after them.
    StopSignal stop;
    PortalSilence silence(silentAfter ? std::optional(PortalSilence::Cycle{*silentAfter, *silentFor})
                                      : std::nullopt);
    std::vector<std::unique_ptr<HeadsetPortal>> portals;
    std::vector<std::thread> servers;
    int status = 0;
    for (const ListenAddress& address : addresses) {
        // The number of portals already started sets the level: from 80 the headsets get 80, 55,
        // 30, then 5 raised to 95, then 70. The loop may need several rounds: the ninth starts
        // from -120 and ends at 60.
        double battery = batteryPercent - 25.0 * static_cast<double>(portals.size());
        while (battery < 10)
            battery += 90;
        auto portal = std::make_unique<HeadsetPortal>(*clips, auth ? &*auth : nullptr, stop, silence,
                                                      PortalOptions{fragmentSeconds, battery});
        int port = portal->Bind(address);
        if (port < 0) {
            log::Error("headset-sim: cannot listen on {}:{}", address.host, address.port);
            status = 1;
            // Leaves the loop instead of returning, so the headsets already started are stopped
            // and joined below. The failed portal is not in `portals`, and so Stop is not called
            // on it, as Serve never ran there.
            break;
        }
        // Captures the portal itself, not the unique_ptr, which is moved away on the next line;
        // the object stays where it is on the heap.
        servers.emplace_back([&portal = *portal] { portal.Serve(); });
        portals.push_back(std::move(portal));
        // Prints the port that Bind returned, since with port 0 the address does not tell which
        // one was picked. The flush lets a program reading through a pipe see the line at once.
        std::printf("listening on %s:%d\n", address.host.c_str(), port);
        std::fflush(stdout);
    }

    if (status == 0) {
        int received = 0;
        // Each SIGUSR1 switches the silence and waits again; SIGINT or SIGTERM ends the loop.
        // Toggling here, on an ordinary thread, avoids the limits of a signal handler.
        while (sigwait(&signals, &received) == 0 && received == SIGUSR1) {
            silence.Toggle();
            log::Debug("headset-sim: SIGUSR1, silence switched");
        }
        log::Debug("headset-sim: {}, stopping", received == SIGINT ? "SIGINT" : "SIGTERM");
    }
    // Raised before the portals are stopped one after another, so requests held back by the
    // silence end their wait on all of them at once.
    stop.Raise();
    for (auto& portal : portals)
        portal->Stop();
    // A std::thread that is still joinable when destroyed terminates the program, so each one is
    // joined, also after a failed bind.
    for (std::thread& server : servers)
        server.join();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    return Run(argc, argv);
}
