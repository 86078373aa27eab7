#pragma once

#include "app/render/RenderBackend.h"
#include "app/render/SceneRenderer.h"
#include "platform/media/MediaAudioSink.h"
#include "platform/media/MediaSession.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Sprite.h"

#include <functional>
#include <memory>

namespace orvane {

class GameObject;
class MainThreadQueue;
class NetworkVideoPlayer;
class Scene;

struct LiveViewOptions {
    // Where the stream's sound goes (e.g. a MediaAudioStream on AudioOutput::Shared()); none: silent.
    std::shared_ptr<MediaAudioSink> audio;
    MediaTimeouts timeouts;
};

// Builds the headset video area around the scene's "Video Housing" object: the picture (an Image
// whose sprite is kPictureTexture; a tap on it calls ActivateOverlay), a spinner while a stream
// opens, and over it the overlay (OverlayController) with its controls: previous, play/stop,
// next, mute, full screen and the headset's name. The player (NetworkVideoPlayer, tagged
// VideoPlayer::kTag), the hub (VideoControlsManager, with MasterManager) and every control's
// component are wired as the live view expects; the headset list is HololenseManager::Instance().
//
// Full screen turns the housing and the overlay about their parent's centre, so Build moves the
// housing into a new "Video Layer" stretched over the canvas (the root above the housing),
// appended as the canvas's last child: the housing keeps its place on screen (its anchors are
// re-expressed against the canvas), and in full screen covers whatever was built before the call.
// Call it after the main screen and before the panels that must stay above the video.
//
// The hub shares the player's object, so it finds the player whether the canvas is active yet or
// not. Main thread.
//
//   GameObject& housing = *scene.FindIncludingInactive("Canvas/Lower/Video Housing");
//   auto sound = std::make_shared<MediaAudioStream>(AudioOutput::Shared());
//   NetworkVideoPlayer& player = LiveViewScene::Build(scene, queue, housing, {.audio = sound});
//   renderer.SetTextureLookup(LiveViewScene::PictureLookup(LiveViewScene::ScenePictures(scene),
//                                                          [&] { return window.CreatePictureTexture(); }));
//   window.AddBusyProbe(LiveViewScene::PlayingProbe(scene));
class LiveViewScene {
public:
    static constexpr TextureHandle kPictureTexture{0x766964656f}; // "video"

    static NetworkVideoPlayer& Build(Scene& scene, MainThreadQueue& queue, GameObject& videoHousing,
                                     const LiveViewOptions& options = {});

    // Which player shows the picture of a texture handle; null: none (any more).
    using PictureSources = std::function<NetworkVideoPlayer*(TextureHandle)>;
    // The pictures of a scene built with Build and HeadsetGridScene::Build: kPictureTexture is the
    // main player's (the one tagged VideoPlayer::kTag), each grid tile's handle its player's.
    static PictureSources ScenePictures(const Scene& scene);

    // The renderer's texture lookup: a handle that `sources` knows shows its player's newest
    // picture on a texture of its own (from `newTexture`, made on the handle's first use and again
    // for another player), uploaded only when it changed. The textures of players that are gone
    // are dropped as new ones are made. The lookup owns them (drop it before the window).
    static TextureLookup PictureLookup(PictureSources sources,
                                       std::function<std::unique_ptr<PictureTexture>()> newTexture);
    // True while the main player or a grid tile plays: new pictures arrive without anything else
    // on screen changing.
    static std::function<bool()> PlayingProbe(const Scene& scene);
};

} // namespace orvane
