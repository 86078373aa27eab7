// orvane-play: plays a file path or URL with the remote's media player in a small window, the
// picture unscaled at the window's top-left corner, the sound on the default output. For checking
// a headset's stream by hand and for comparing our player with others on the same stream. With
// several sources, N (or Right) and P (or Left) switch to the next and previous one as the remote's
// next and previous buttons do (stop, then play the other); Space stops and plays again.
//
//   orvane-play 'http://192.168.1.20/api/holographic/stream/live_med.mp4?holo=true&pv=true'
//       --set devicePortalUser=admin --set devicePortalPasswordFile=/run/secrets/portal
//   orvane-play build/dev/assets/TestVideos/testvid1.flv build/dev/assets/TestVideos/testvid2.flv

#include "PlaySource.h"
#include "app/render/SceneRenderer.h"
#include "app/render/VideoTexture.h"
#include "app/render/Window.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/MediaAudioStream.h"
#include "platform/device/Log.h"
#include "platform/device/SettingsLoader.h"
#include "platform/media/NetworkMediaPlayer.h"
#include "platform/media/UrlUserInfo.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <CLI/CLI.hpp>
#include <SDL.h>
#include <chrono>
#include <exception>
#include <vector>

namespace orvane {
namespace {

constexpr TextureHandle kPicture{1};

// Keeps the picture's rectangle one canvas unit per `unitsPerPixel()` of its size, at the top-left.
class UnscaledPicture final : public Component {
public:
    const VideoFrameMailbox* pictures = nullptr;
    std::function<float()> unitsPerPixel;

    void LateUpdate() override {
        const auto picture = pictures->Latest();
        const float scale = unitsPerPixel();
        auto& rect = *GetComponent<RectTransform>();
        rect.sizeDelta = picture.frame ? Vector2{picture.frame->width * scale, picture.frame->height * scale}
                                       : Vector2{0, 0};
    }
};

// Calls `onKey` for each key press (not for auto-repeat) while it lives. SDL calls event watches
// where events are queued; key presses are queued by the event pump on the main thread.
class KeyPresses {
public:
    explicit KeyPresses(std::function<void(SDL_Keycode)> onKey) : _onKey(std::move(onKey)) {
        SDL_AddEventWatch(&KeyPresses::Watch, this);
    }
    ~KeyPresses() { SDL_DelEventWatch(&KeyPresses::Watch, this); }
    KeyPresses(const KeyPresses&) = delete;
    KeyPresses& operator=(const KeyPresses&) = delete;

private:
    static int Watch(void* self, SDL_Event* event) {
        if (event->type == SDL_KEYDOWN && !event->key.repeat)
            static_cast<KeyPresses*>(self)->_onKey(event->key.keysym.sym);
        return 0;
    }

    std::function<void(SDL_Keycode)> _onKey;
};

int Play(const std::vector<std::string>& sources, const Settings& settings, int width, int height) {
    const auto credentials = DevicePortalCredentials::FromSettings(settings);
    std::vector<std::string> addresses;
    for (const std::string& source : sources) {
        addresses.push_back(PlaySource::WithPortalCredentials(source, credentials));
        if (const std::string password = UrlPassword(addresses.back()); !password.empty())
            log::AddSecret(password);
    }

    MainThreadQueue queue;
    RealClock clock;
    Scene scene;
    FrameLoop loop(scene, clock, queue);
    const RendererChoice rendererChoice =
        ParseRendererChoice(settings.GetString("window.renderer")).value_or(RendererChoice::Auto);
    Window window({.title = "orvane-play",
                   .width = width,
                   .height = height,
                   .fontFolders = {},
                   .renderer = rendererChoice});
    auto sound = std::make_shared<MediaAudioStream>(AudioOutput::Shared());
    NetworkMediaPlayer player(queue, sound.get());

    GameObject& canvas = scene.CreateGameObject("Canvas");
    auto& canvasRect = canvas.AddComponent<RectTransform>();
    canvasRect.anchorMin = canvasRect.anchorMax = canvasRect.pivot = {0, 0};
    canvas.AddComponent<Image>().color = Color{0, 0, 0, 1};
    GameObject& pictureObject = scene.CreateGameObject("Picture", &canvas);
    auto& pictureRect = pictureObject.AddComponent<RectTransform>();
    pictureRect.anchorMin = pictureRect.anchorMax = pictureRect.pivot = {0, 1};
    pictureObject.AddComponent<Image>().sprite = Sprite::Texture(kPicture);
    auto& unscaled = pictureObject.AddComponent<UnscaledPicture>();
    unscaled.pictures = &player.Pictures();
    unscaled.unitsPerPixel = [&] {
        const float pixels = window.size().x;
        return pixels > 0 ? canvasRect.rect().width / pixels : 1.0f;
    };

    VideoTexture texture(window.CreatePictureTexture());
    SceneRenderer renderer(scene, window.fonts());
    renderer.SetCanvas(canvas);
    renderer.SetTextureLookup([&](TextureHandle handle) -> std::optional<RenderTexture> {
        if (!(handle == kPicture))
            return std::nullopt;
        const auto picture = player.Pictures().Latest();
        return texture.Show(picture.frame.get(), picture.sequence);
    });
    window.AddBusyProbe([&] { return player.IsPlaying(); });

    auto started = std::chrono::steady_clock::now();
    size_t current = 0;
    const auto play = [&](size_t index) {
        current = index;
        started = std::chrono::steady_clock::now();
        log::Debug("orvane-play: opening {}", StripUrlUserInfo(addresses[index]));
        player.SetSourcePath(addresses[index]);
        player.Play();
    };
    // Handled at once on the main thread, not at the next frame: a switch starts when the key goes down.
    KeyPresses keys([&](SDL_Keycode key) {
        const size_t count = addresses.size();
        if (key == SDLK_SPACE) {
            if (player.IsPlaying())
                player.Stop(ClearPicture::Yes);
            else
                play(current);
        } else if ((key == SDLK_n || key == SDLK_RIGHT) && count > 1) {
            player.Stop(ClearPicture::Yes);
            play((current + 1) % count);
        } else if ((key == SDLK_p || key == SDLK_LEFT) && count > 1) {
            player.Stop(ClearPicture::Yes);
            play((current + count - 1) % count);
        }
    });
    player.onStateChanged = [&](MediaPlayerState state) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (state == MediaPlayerState::Playing)
            log::Debug("orvane-play: first picture after {:.3f} s", seconds);
        else if (state == MediaPlayerState::Stopped)
            log::Debug("orvane-play: stopped after {:.3f} s", seconds);
    };
    play(0);
    window.Run({loop, scene, queue, clock}, renderer);
    player.Stop(ClearPicture::Yes);
    return 0;
}

} // namespace
} // namespace orvane

int main(int argc, char** argv) {
    using namespace orvane;
    CLI::App app("Plays file paths or URLs with the remote's media player", "orvane-play");
    std::vector<std::string> playList;
    int width = 960;
    int height = 540;
    SettingsSources sources;
    sources.environment = SettingsSources::ProcessEnvironment();
    app.add_option("SOURCE", playList,
                   "file paths or URLs (N and P switch between them); an http(s) URL without a login "
                   "gets devicePortalUser and devicePortalPassword from the settings")
        ->required();
    app.add_option("--width", width, "window width")->check(CLI::Range(160, 7680));
    app.add_option("--height", height, "window height")->check(CLI::Range(120, 4320));
    sources.AddOptions(app);
    CLI11_PARSE(app, argc, argv);

    SettingsLoadResult loaded = SettingsLoader::Load(sources);
    for (const SettingError& problem : loaded.errors)
        log::Error("orvane-play: {}", problem.Text());
    if (!loaded.errors.empty())
        return 2;
    Settings::Install(std::move(loaded.settings)); // the player reads its limits from them
    try {
        return Play(playList, Settings::Current(), width, height);
    } catch (const std::exception& error) {
        log::Error("orvane-play: {}", error.what());
        return 1;
    }
}
