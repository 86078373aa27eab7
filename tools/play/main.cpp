// orvane-play: plays one file path or URL with the remote's media player in a small window, the
// picture unscaled at the window's top-left corner, the sound on the default output. For checking
// a headset's stream by hand and for comparing our player with others on the same stream.
//
//   orvane-play 'http://192.168.1.20/api/holographic/stream/live_med.mp4?holo=true&pv=true'
//       --set devicePortalUser=admin --set devicePortalPasswordFile=/run/secrets/portal
//   orvane-play build/dev/assets/TestVideos/testvid1.flv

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
#include <chrono>
#include <exception>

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

int Play(const std::string& source, const Settings& settings, int width, int height) {
    const std::string address =
        PlaySource::WithPortalCredentials(source, DevicePortalCredentials::FromSettings(settings));
    if (const std::string password = UrlPassword(address); !password.empty())
        log::AddSecret(password);

    MainThreadQueue queue;
    RealClock clock;
    Scene scene;
    FrameLoop loop(scene, clock, queue);
    Window window({.title = "orvane-play", .width = width, .height = height, .fontFolders = {}});
    auto sound = std::make_shared<MediaAudioStream>(AudioOutput::Shared());
    NetworkMediaPlayer player([&queue](std::function<void()> task) { queue.Post(std::move(task)); },
                              sound.get());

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

    VideoTexture texture;
    SceneRenderer renderer(scene, window.fonts());
    renderer.SetCanvas(canvas);
    renderer.SetTextureLookup([&](TextureHandle handle) -> std::optional<RenderTexture> {
        if (!(handle == kPicture))
            return std::nullopt;
        const auto picture = player.Pictures().Latest();
        return texture.Show(picture.frame.get(), picture.sequence);
    });
    window.AddBusyProbe([&] { return player.IsPlaying(); });

    const auto started = std::chrono::steady_clock::now();
    player.onStateChanged = [&](MediaPlayerState state) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (state == MediaPlayerState::Playing)
            log::Debug("orvane-play: first picture after {:.3f} s", seconds);
        else if (state == MediaPlayerState::Stopped)
            log::Debug("orvane-play: stopped after {:.3f} s", seconds);
    };
    log::Debug("orvane-play: opening {}", StripUrlUserInfo(address));
    player.SetSourcePath(address);
    player.Play();
    window.Run({loop, scene, queue, clock}, renderer);
    player.Stop(ClearPicture::Yes);
    return 0;
}

} // namespace
} // namespace orvane

int main(int argc, char** argv) {
    using namespace orvane;
    CLI::App app("Plays one file path or URL with the remote's media player", "orvane-play");
    std::string source;
    int width = 960;
    int height = 540;
    SettingsSources sources;
    sources.environment = SettingsSources::ProcessEnvironment();
    app.add_option("SOURCE", source,
                   "file path or URL; an http(s) URL without a login gets devicePortalUser and "
                   "devicePortalPassword from the settings")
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
    try {
        return Play(source, loaded.settings, width, height);
    } catch (const std::exception& error) {
        log::Error("orvane-play: {}", error.what());
        return 1;
    }
}
