// The cost of the headsets' health polls to the frame: the remote's scene (1080 x 1920, the frame
// loop's step, the renderer's walk and ImGui's draw lists, no GL) with no headsets, and with 100
// headsets against portals this benchmark serves on 127.0.0.1 (one per headset, each answering its
// battery): never polled (no health on the buttons), polled once and then no more (the health on
// the buttons, nothing under way), and polled every 5 s. The last two differ by the polling alone.
// Runs 12 s of CPU a case, so that the polled case sees rounds of answers; `max_us` is the longest
// frame, `answers` the GETs answered.
#include "app/RemoteScene.h"
#include "app/render/FontSet.h"
#include "app/render/SceneRenderer.h"
#include "liveview/HeadsetHealthMonitor.h"
#include "liveview/HololenseManager.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Scene.h"

#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <imgui.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace orvane {
namespace {

// `count` portals on 127.0.0.1, one listening socket each, served by one thread: each connection
// gets the battery JSON and is closed.
class LoopbackPortals {
public:
    explicit LoopbackPortals(int count) {
        for (int i = 0; i < count; ++i) {
            const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof address;
            ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
            ::listen(listener, 16);
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
            _listeners.push_back(listener);
            hosts.push_back("127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
        }
        _thread = std::thread([this] { Serve(); });
    }
    ~LoopbackPortals() {
        _stop = true;
        _thread.join();
        for (int listener : _listeners)
            ::close(listener);
    }

    std::vector<std::string> hosts;
    std::atomic<int> answered{0};

private:
    void Serve() {
        const std::string battery =
            R"({"AcOnline":0,"BatteryPresent":1,"Charging":0,"MaximumCapacity":16500,"RemainingCapacity":9900})";
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                   std::to_string(battery.size()) + "\r\nConnection: close\r\n\r\n" + battery;
        std::vector<pollfd> ready;
        for (int listener : _listeners)
            ready.push_back({listener, POLLIN, 0});
        while (!_stop) {
            if (::poll(ready.data(), ready.size(), 50) <= 0)
                continue;
            for (const pollfd& socket : ready) {
                if (!(socket.revents & POLLIN))
                    continue;
                const int connection = ::accept4(socket.fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection < 0)
                    continue;
                const timeval wait{0, 200'000};
                ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
                char request[4096];
                if (::recv(connection, request, sizeof request, 0) > 0 &&
                    ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL) > 0)
                    ++answered;
                ::close(connection);
            }
        }
    }

    std::vector<int> _listeners;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

// The remote's scene in an ImGui context without a window.
class RemoteFrames {
public:
    static constexpr float kWidth = 1080;
    static constexpr float kHeight = 1920;

    RemoteFrames() {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ImGui::CreateContext(&_atlas);
        _fonts.Rebuild(1.0f);
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        _atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = {kWidth, kHeight};
        io.DeltaTime = 1.0f / 60;
        io.FontDefault = _fonts.DefaultFont();
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        RemoteSceneOptions options;
        options.broadcastAddress = "127.255.255.255";
        options.discoveryPort = 47999; // nothing answers: the remote keeps searching, on loopback
        options.keepScreenAwake = false;
        _renderer.SetCanvas(RemoteScene::Build(_scene, _queue, options));
        _loop.SetRenderer([this] {
            ImGui::NewFrame();
            _renderer.Draw({kWidth, kHeight});
            ImGui::Render();
        });
    }
    ~RemoteFrames() {
        _loop.SetRenderer({});
        ImGui::DestroyContext();
    }

    Scene& scene() { return _scene; }
    void Step() { _loop.Step(); }

private:
    ImFontAtlas _atlas;
    FontSet _fonts{FontFiles::Locate({}), _atlas};
    MainThreadQueue _queue;
    Scene _scene;
    RealClock _clock;
    FrameLoop _loop{_scene, _clock, _queue};
    SceneRenderer _renderer{_scene, _fonts};
};

void BM_FrameWithHeadsets(benchmark::State& state) {
    const auto headsets = static_cast<int>(state.range(0));
    const auto polls = state.range(1); // 0: none, 1: one round, 2: every 5 s
    LoopbackPortals portals(headsets);
    RemoteFrames frames;
    frames.Step();
    HololenseManager::StringArray names;
    HololenseManager::StringArray addresses;
    for (int i = 0; i < headsets; ++i) {
        names.emplace_back("HoloLens " + std::to_string(i + 1));
        addresses.emplace_back(portals.hosts[static_cast<size_t>(i)]);
    }
    auto* monitor = frames.scene().FindObjectOfType<HeadsetHealthMonitor>();
    if (polls == 0)
        monitor->SetEnabled(false);
    HololenseManager::Instance()->UpdateList(names, addresses);
    for (int i = 0; i < 10; ++i)
        frames.Step();
    if (polls == 1) {
        while (portals.answered < headsets)
            frames.Step();
        for (int i = 0; i < 100; ++i) // the answers' posts drained
            frames.Step();
        monitor->SetEnabled(false);
    }
    double longest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frames.Step();
        longest = std::max(
            longest,
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["max_us"] = longest;
    state.counters["answers"] = portals.answered.load();
}
BENCHMARK(BM_FrameWithHeadsets)
    ->ArgNames({"headsets", "polls"})
    ->Args({0, 0})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({100, 2})
    ->MinTime(12)
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvane
