/*
 * Builds the live view's object tree around an existing video housing and supplies the functions
 * that feed its pictures to the renderer. The build moves the housing to a new layer over the
 * whole canvas without changing where it appears, then adds the player, the picture, the overlay
 * with its controls, and the components that tie them together. Afterwards the renderer asks by
 * texture handle: the handle leads to a player, and the player's latest frame goes into a texture
 * kept for that handle. Call the lookup functions once the players and grids exist, since they
 * search the scene only when called.
 */
#include "app/LiveViewScene.h"

#include "app/render/Theme.h"
#include "app/render/VideoTexture.h"
#include "liveview/AudioController.h"
#include "liveview/FullScreenButtonController.h"
#include "liveview/HeadsetGrid.h"
#include "liveview/MasterManager.h"
#include "liveview/NetworkVideoPlayer.h"
#include "liveview/OverlayController.h"
#include "liveview/PlayButtonController.h"
#include "liveview/ScrubButtonController.h"
#include "liveview/VideoControlsManager.h"
#include "liveview/VideoInformationController.h"
#include "liveview/VideoPanelMessage.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace orvane {
namespace {

// A 48 dp touch target (CanvasScaler: 3 units per dp); five in a row take 728 units, which the
// remote's housing (731 units on a portrait canvas) holds.
constexpr float kControlSize = 144;
constexpr float kControlGap = 2;
constexpr float kBarHeight = 168;
constexpr float kSpinnerSize = 180;
constexpr float kSpinnerDegreesPerSecond = 300;

// Shows `icon`, turning, while the player opens a stream. Sits on an object that stays active.
class StreamSpinner final : public Component {
public:
    Ref<NetworkVideoPlayer> player;
    Ref<RectTransform> icon;

    void Update() override {
        // Without a player the icon is simply hidden. The icon itself is used unchecked, so it
        // must be set before the first update.
        const bool opening = player && player->State() == MediaPlayerState::Opening;
        icon->gameObject().SetActive(opening);
        // Time-based, so the speed does not depend on the frame rate: 300 degrees a second is a
        // full turn in 1.2 seconds. The remainder keeps the angle from growing without bound.
        if (opening)
            icon->localRotationZ =
                std::fmod(icon->localRotationZ - kSpinnerDegreesPerSecond * scene().deltaTime(), 360.0f);
    }
    void VisitReferences(ReferenceVisitor& visit) override {
        visit(player);
        visit(icon);
    }
};

// One edge of a rectangle along one axis, measured from the canvas's lower or left edge: a share
// of the canvas's size plus a fixed length. Anchored layouts compose linearly, so every edge of a
// nested rectangle has this form.
struct Edge {
    // On a canvas 1000 units wide, a share of 0.5 and a length of 20 mean 520 units from the left
    // edge.
    float share = 0;
    float length = 0;
};

// Finds the point at share `anchor` between two parent edges and shifts it by `offset`. With low
// {0, 10}, high {1, -10}, anchor 0.5 and offset 4, the share is 0.5 and the length 10 + 0.5 * -20
// + 4 = 4.
Edge Along(Edge low, Edge high, float anchor, float offset) {
    return {low.share + anchor * (high.share - low.share),
            low.length + anchor * (high.length - low.length) + offset};
}

// The defaults are the canvas's own edges, the starting point for composing nested rectangles.
struct Edges {
    Edge left{0, 0};
    Edge right{1, 0};
    Edge bottom{0, 0};
    Edge top{1, 0};
};

// `rect`'s edges against `canvas`, an ancestor (turns and scales on the way are ignored: the
// layout has none).
Edges EdgesAgainst(const RectTransform& rect, const RectTransform& canvas) {
    // Collected from the rectangle upwards but applied from the canvas downwards, because each
    // step needs the finished edges of its parent. The canvas itself is left out.
    std::vector<const RectTransform*> chain;
    for (const RectTransform* at = &rect; at && at != &canvas; at = at->parentRect())
        chain.push_back(at);
    Edges edges;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const RectTransform& r = **it;
        const Vector2 low = r.offsetMin();
        const Vector2 high = r.offsetMax();
        // The new value is built whole before it is assigned, so all four edges are computed from
        // the parent's and none from a half-updated mix.
        edges = {Along(edges.left, edges.right, r.anchorMin.x, low.x),
                 Along(edges.left, edges.right, r.anchorMax.x, high.x),
                 Along(edges.bottom, edges.top, r.anchorMin.y, low.y),
                 Along(edges.bottom, edges.top, r.anchorMax.y, high.y)};
    }
    return edges;
}

// Turns canvas-relative edges into anchors and offsets. This is right only when the parent of
// `rect` covers exactly the canvas, as the video layer does.
void Place(RectTransform& rect, const Edges& edges) {
    rect.anchorMin = {edges.left.share, edges.bottom.share};
    rect.anchorMax = {edges.right.share, edges.top.share};
    rect.SetOffsetMin({edges.left.length, edges.bottom.length});
    rect.SetOffsetMax({edges.right.length, edges.top.length});
}

class Builder {
public:
    explicit Builder(Scene& scene) : _scene(scene) {}

    RectTransform& Ui(const char* name, GameObject& parent, Vector2 anchorMin, Vector2 anchorMax,
                      Vector2 offsetMin, Vector2 offsetMax) {
        auto& rect = _scene.CreateGameObject(name, &parent).AddComponent<RectTransform>();
        rect.anchorMin = anchorMin;
        rect.anchorMax = anchorMax;
        rect.SetOffsetMin(offsetMin);
        rect.SetOffsetMax(offsetMax);
        return rect;
    }
    RectTransform& Stretched(const char* name, GameObject& parent) {
        return Ui(name, parent, {0, 0}, {1, 1}, {}, {});
    }

    Image& Icon(GameObject& object, const char* glyph) {
        auto& image = object.AddComponent<Image>();
        image.sprite = Sprite::Glyph(glyph);
        image.color = theme::kText;
        image.preserveAspect = true;
        return image;
    }

    // An icon button centred `x` units from the bar's centre.
    GameObject& Control(const char* name, GameObject& bar, float x, const char* glyph) {
        const float half = kControlSize / 2;
        GameObject& object =
            Ui(name, bar, {0.5f, 0.5f}, {0.5f, 0.5f}, {x - half, -half}, {x + half, half}).gameObject();
        Icon(object, glyph);
        object.AddComponent<Button>();
        return object;
    }

    // Adds the behaviour and hooks it to the control's button by operation name. The button is
    // used unchecked, so the control must already have one, as those made by Control do.
    template <typename T> T& Bind(GameObject& control, const char* operation) {
        T& target = control.AddComponent<T>();
        control.GetComponent<Button>()->onClick.AddPersistentListener(target, operation);
        return target;
    }

private:
    Scene& _scene;
};

// The search begins at the object itself and keeps the outermost rectangle. Ending up with the
// object's own rectangle means that nothing above it has one, which is refused.
RectTransform& CanvasOf(GameObject& object) {
    RectTransform* canvas = nullptr;
    for (GameObject* at = &object; at; at = at->parent())
        if (auto* rect = at->GetComponent<RectTransform>())
            canvas = rect;
    if (!canvas || &canvas->gameObject() == &object)
        throw std::invalid_argument("the video housing '" + object.Path() + "' is not under a canvas");
    return *canvas;
}

} // namespace

NetworkVideoPlayer& LiveViewScene::Build(Scene& scene, MainThreadQueue& queue, GameObject& videoHousing,
                                         const LiveViewOptions& options) {
    Builder build(scene);
    RectTransform& canvas = CanvasOf(videoHousing);
    auto* housing = videoHousing.GetComponent<RectTransform>();
    // The last check before anything is created or moved, so a failed call leaves the scene
    // unchanged.
    if (!housing)
        throw std::invalid_argument("the video housing '" + videoHousing.Path() + "' has no RectTransform");

    // The layer over the whole canvas, centred on it: full screen centres the view on its parent.
    RectTransform& layer = build.Stretched("Video Layer", canvas.gameObject());
    // Measured before the move, while the housing still hangs under its old parents; afterwards
    // their anchors and offsets could no longer be composed. Placing it in the layer, which spans
    // the canvas, then gives the same rectangle as before.
    const Edges place = EdgesAgainst(*housing, canvas);
    videoHousing.SetParent(&layer.gameObject());
    Place(*housing, place);

    GameObject& playerObject = scene.CreateGameObject("Media Player", &layer.gameObject());
    // ScenePictures recognises the main player by this tag; players without it are passed over
    // there.
    playerObject.SetTag(VideoPlayer::kTag);
    auto& player = playerObject.AddComponent<NetworkVideoPlayer>(queue, options.audio, options.timeouts);

    // The picture; a tap on it brings the overlay back.
    GameObject& picture = build.Stretched("Picture", videoHousing).gameObject();
    auto& image = picture.AddComponent<Image>();
    // The same handle that the picture lookup maps to the main player, so this image shows that
    // player's frames.
    image.sprite = Sprite::Texture(kPictureTexture);
    image.preserveAspect = true;
    RectTransform& spinnerIcon =
        build.Ui("Spinner", videoHousing, {0.5f, 0.5f}, {0.5f, 0.5f}, {-kSpinnerSize / 2, -kSpinnerSize / 2},
                 {kSpinnerSize / 2, kSpinnerSize / 2});
    // Taps go through the spinner to the picture beneath, which is the one that brings the overlay
    // back.
    build.Icon(spinnerIcon.gameObject(), "sync").raycastTarget = false;
    spinnerIcon.gameObject().SetActive(false);
    // On the housing and not on the icon, since the component switches the icon's object off and
    // on.
    auto& spinner = videoHousing.AddComponent<StreamSpinner>();
    spinner.player = player;
    spinner.icon = spinnerIcon;
    // What the stream does, in words, above the control bar: picked and waiting for play, or why
    // it does not play.
    RectTransform& messageRect =
        build.Ui("Message", videoHousing, {0, 0}, {1, 1}, {32, kBarHeight}, {-32, -96});
    auto& message = messageRect.gameObject().AddComponent<Text>();
    message.fontSize = 44;
    message.alignment = TextAnchor::MiddleCenter;
    message.color = theme::kText;
    message.raycastTarget = false;
    messageRect.gameObject().SetActive(false);

    // The overlay over the housing, the same rectangle; its controls fade and hide.
    RectTransform& overlay = build.Stretched("Video Overlay", layer.gameObject());
    // Copied only after the housing has been placed, and under the same parent, so the same values
    // give the same rectangle. Changing the housing's place later in this function would leave the
    // two apart.
    overlay.anchorMin = housing->anchorMin;
    overlay.anchorMax = housing->anchorMax;
    overlay.pivot = housing->pivot;
    overlay.sizeDelta = housing->sizeDelta;
    overlay.anchoredPosition = housing->anchoredPosition;
    overlay.gameObject().AddComponent<CanvasGroup>();
    auto& overlayController = overlay.gameObject().AddComponent<OverlayController>();
    GameObject& controls = build.Stretched("Playback Controls", overlay.gameObject()).gameObject();
    overlayController.playbackControlls = controls;
    // The button can be added only now, because its listener needs the overlay controller.
    picture.AddComponent<Button>().onClick.AddPersistentListener(overlayController, "ActivateOverlay");

    // Clear of the grid control at the housing's top right.
    RectTransform& name = build.Ui("Headset Name", controls, {0, 1}, {1, 1}, {32, -96}, {-184, -24});
    auto& nameLabel = name.gameObject().AddComponent<Text>();
    nameLabel.fontSize = 44;
    nameLabel.alignment = TextAnchor::MiddleLeft;
    nameLabel.color = theme::kText;
    nameLabel.raycastTarget = false;
    name.gameObject().AddComponent<VideoInformationController>();

    GameObject& bar = build.Ui("Bar", controls, {0, 0}, {1, 0}, {0, 0}, {0, kBarHeight}).gameObject();
    bar.AddComponent<Image>().color = theme::kVideoBar;
    // Centres are 144 + 2 = 146 units apart. The five run from -292 to 292, and with half a
    // control on each side the row spans -364 to 364, the 728 units it is allowed.
    const float step = kControlSize + kControlGap;
    GameObject& previous = build.Control("Previous", bar, -2 * step, "skip_previous");
    GameObject& play = build.Control("Play", bar, -step, "play_arrow");
    GameObject& next = build.Control("Next", bar, 0, "skip_next");
    GameObject& mute = build.Control("Mute", bar, step, "volume_up");
    GameObject& fullScreen = build.Control("Full Screen", bar, 2 * step, "fullscreen");
    build.Bind<PlayButtonController>(play, "OnPlayButtonClicked");
    auto& panelMessage = videoHousing.AddComponent<VideoPanelMessage>();
    panelMessage.player = player;
    panelMessage.message = message;
    // Points at the image that Control put on the play button, so the emphasis colours the same
    // icon that the user taps.
    panelMessage.playIcon = play.GetComponent<Image>();
    panelMessage.normal = theme::kText;
    // The play control while the panel asks for it: the accent.
    panelMessage.emphasis = theme::kAccent;
    build.Bind<ScrubButtonController>(previous, "OnPreviousButtonPress");
    build.Bind<ScrubButtonController>(next, "OnNextButtonPress");
    auto& audio = build.Bind<AudioController>(mute, "disableEnableAudio");
    audio.mediaPlayer = player;
    audio.audioOnSprite = Sprite::Glyph("volume_up");
    audio.audioMuteSprite = Sprite::Glyph("volume_off");
    auto& enlarge = build.Bind<FullScreenButtonController>(fullScreen, "OnFullScreenToggle");
    // The housing, the overlay and the canvas are handed over together: the overlay is a sibling
    // of the housing and not its child, so it does not follow when the housing is resized.
    enlarge.videoHousing = *housing;
    enlarge.videoOverlay = overlay;
    enlarge.parentCanvas = canvas;
    enlarge.fullScreenIcon = Sprite::Glyph("fullscreen");
    enlarge.exitFullScreenIcon = Sprite::Glyph("fullscreen_exit");

    // The hub, on the player's object: it takes the player when it wakes.
    auto& hub = playerObject.AddComponent<VideoControlsManager>();
    hub.playSprite = Sprite::Glyph("play_arrow");
    hub.stopSprite = Sprite::Glyph("stop");
    hub.previousSprite = Sprite::Glyph("skip_previous");
    hub.nextSprite = Sprite::Glyph("skip_next");
    hub.audioSprite = Sprite::Glyph("volume_up");
    hub.muteSprite = Sprite::Glyph("volume_off");
    hub.enlargeSprite = Sprite::Glyph("fullscreen");
    hub.videoInformationDisplay = name.gameObject();
    hub.playbackControlButton = play;
    hub._audioControlButton = mute;
    hub.previousScrubButton = previous;
    hub.nextScrubButton = next;
    hub._enlargePlayerButton = fullScreen;
    layer.gameObject().AddComponent<MasterManager>().videoControlsManager = hub;
    return player;
}

// Searches the scene once and keeps references, so a player or grid added later is not found
// through the returned function. Inactive objects are included, which matters for a grid that
// starts hidden. If several players carry the tag, the last one found is used.
LiveViewScene::PictureSources LiveViewScene::ScenePictures(const Scene& scene) {
    Ref<NetworkVideoPlayer> main;
    for (NetworkVideoPlayer* player : scene.FindObjectsOfType<NetworkVideoPlayer>(true))
        if (player->gameObject().CompareTag(VideoPlayer::kTag))
            main = *player;
    std::vector<Ref<HeadsetGrid>> grids;
    for (HeadsetGrid* grid : scene.FindObjectsOfType<HeadsetGrid>(true))
        grids.emplace_back(*grid);
    return [main, grids](TextureHandle handle) -> NetworkVideoPlayer* {
        if (handle == kPictureTexture)
            return main.get();
        // A grid is tested before use, and the first one that knows the handle answers. A handle
        // that nobody knows gives null.
        for (const Ref<HeadsetGrid>& grid : grids)
            if (NetworkVideoPlayer* player = grid ? grid->PlayerFor(handle) : nullptr)
                return player;
        return nullptr;
    };
}

TextureLookup LiveViewScene::PictureLookup(PictureSources sources,
                                           std::function<std::unique_ptr<PictureTexture>()> newTexture) {
    // Pairs a texture with the player whose frames it holds, so that a handle passing to another
    // player can be noticed.
    struct Shown {
        Ref<NetworkVideoPlayer> player;
        std::unique_ptr<VideoTexture> texture;
    };
    // The map owns its textures through unique pointers and cannot be copied. Sharing it lets the
    // returned function be copied, with all copies using the same textures.
    auto shown = std::make_shared<std::unordered_map<std::uint64_t, Shown>>();
    return [shown, sources = std::move(sources),
            newTexture = std::move(newTexture)](TextureHandle handle) -> std::optional<RenderTexture> {
        NetworkVideoPlayer* player = sources(handle);
        if (!player)
            return std::nullopt;
        Shown& entry = (*shown)[handle.id];
        // True for a new entry, whose player is still empty, and when the handle now belongs to
        // another player. Either way a fresh texture is made, so the previous player's last
        // picture is not carried over.
        if (entry.player.get() != player) {
            entry = {Ref<NetworkVideoPlayer>(*player), std::make_unique<VideoTexture>(newTexture())};
            // Drops the textures of players that are gone. `entry` stays valid: its own player was
            // just set, and erasing from an unordered map leaves references to the other elements
            // intact.
            std::erase_if(*shown, [](const auto& item) { return !item.second.player; });
        }
        const VideoFrameMailbox::Picture picture = player->Pictures().Latest();
        // The sequence goes along with the frame, and `picture` holds the frame until the call has
        // returned.
        return entry.texture->Show(picture.frame.get(), picture.sequence);
    };
}

std::function<bool()> LiveViewScene::PlayingProbe(const Scene& scene) {
    const PictureSources pictures = ScenePictures(scene);
    // The picture sources answer only for a known handle, so the grids are collected separately to
    // ask each about all its players.
    std::vector<Ref<HeadsetGrid>> grids;
    for (HeadsetGrid* grid : scene.FindObjectsOfType<HeadsetGrid>(true))
        grids.emplace_back(*grid);
    return [pictures, grids] {
        NetworkVideoPlayer* main = pictures(kPictureTexture);
        // The main player is asked first, and the first one found playing settles the answer.
        // Nothing is cached, so each call reflects the current state.
        if (main && main->IsPlaying())
            return true;
        for (const Ref<HeadsetGrid>& grid : grids)
            if (grid && grid->AnyPlaying())
                return true;
        return false;
    };
}

} // namespace orvane
