#pragma once

#include "liveview/AudioController.h"
#include "liveview/FullScreenButtonController.h"
#include "liveview/HololenseButtonBehaviour.h"
#include "liveview/HololenseManager.h"
#include "liveview/OverlayController.h"
#include "liveview/PlayButtonController.h"
#include "liveview/ScrubButtonController.h"
#include "liveview/SideLoadController.h"
#include "liveview/VideoControlsManager.h"
#include "liveview/VideoInformationController.h"
#include "liveview/VideoPlayer.h"
#include "platform/device/Log.h"
#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <string>
#include <type_traits>
#include <vector>

namespace orvane::testing {

// Shared by the constructor, which hands them to SideLoadController, and by StreamOf, which puts
// them in the expected URL, so the two can't drift apart.
inline constexpr const char* kPortalUser = "operator";
inline constexpr const char* kPortalPassword = "Portal-Secret-7";

// A player that does what it is told at once and writes each call to `calls`: "source <path>",
// "play", "stop clear", "mute on". Like the real one it reports playing from Play on.
class ScriptedPlayer final : public VideoPlayer {
public:
    void SetSourcePath(std::string path) override {
        // Recorded before the move on the next line, which may leave `path` empty.
        calls.push_back("source " + path);
        _source = std::move(path);
    }
    const std::string& SourcePath() const override { return _source; }
    void Play() override {
        calls.push_back("play");
        playing = true;
    }
    void Stop(ClearPicture clear) override {
        // The two texts differ so that a test can tell a stop that clears the picture from one
        // that keeps the last frame.
        calls.push_back(clear == ClearPicture::Yes ? "stop clear" : "stop keep");
        playing = false;
    }
    bool IsPlaying() const override { return playing; }
    void Mute(bool on) override {
        calls.push_back(on ? "mute on" : "mute off");
        muted = on;
    }
    bool IsMuted() const override { return muted; }

    // Kept in call order and never emptied here; a test clears it to look at a single step.
    std::vector<std::string> calls;
    // Public so that a test can end a stream without a Stop, as happens when the remote side
    // finishes.
    bool playing = false;
    bool muted = false;

private:
    std::string _source;
};

// The video area as a scene builder makes it, on a canvas of 1920 x 1080: the headset list, the
// player object (tagged for the hub), the video view with its overlay and the overlay's controls
// (play/stop, previous, next, mute, full screen, the name label), wired as the product wires them.
// `Player` is the VideoPlayer component put on the player object (given the world's queue when it
// takes one).
template <typename Player> class VideoView {
public:
    VideoView() {
        SideLoadController::ResetSideLoadContents();
        SideLoadController::SetCredentials({kPortalUser, kPortalPassword});

        canvas = &scene.CreateGameObject("Canvas").AddComponent<RectTransform>();
        canvas->sizeDelta = {1920, 1080};

        GameObject& list = scene.CreateGameObject("List", &canvas->gameObject());
        list.AddComponent<RectTransform>();
        GameObject& noHeadsets = scene.CreateGameObject("No headsets", &canvas->gameObject());
        GameObject& templates = scene.CreateGameObject("Templates");
        templates.SetActive(false);
        GameObject& headsetButton = scene.CreateGameObject("Headset Button", &templates);
        headsetButton.AddComponent<Button>();
        auto& behaviour = headsetButton.AddComponent<HololenseButtonBehaviour>();
        scene.CreateGameObject("Label", &headsetButton).AddComponent<Text>();
        GameObject& indicator = scene.CreateGameObject("Pressed", &headsetButton);
        indicator.SetActive(false);
        behaviour.pressedIndicator = indicator;
        headsets = &list.AddComponent<HololenseManager>();
        headsets->InstantiateThisObject = headsetButton;
        headsets->ErrorMessagePanel = noHeadsets;
        headsets->scrollRectContents = list;

        GameObject& playerObject = scene.CreateGameObject("Player");
        playerObject.SetTag(VideoPlayer::kTag);
        if constexpr (std::is_constructible_v<Player, MainThreadQueue&>)
            player = &playerObject.AddComponent<Player>(world.queue);
        else
            player = &playerObject.AddComponent<Player>();

        housing = &Rect("Video Housing", *canvas, {800, 450}, {100, 50});
        overlay = &Rect("Video Overlay", *canvas, {800, 450}, {100, 50});
        overlay->gameObject().AddComponent<CanvasGroup>();
        overlayController = &overlay->gameObject().AddComponent<OverlayController>();
        controls = &Rect("Controls", *overlay, {800, 150}, {0, -150}).gameObject();
        overlayController->playbackControlls = *controls;

        playButton = &Control("Play", playSprite);
        Bind(*playButton, playButton->AddComponent<PlayButtonController>(), "OnPlayButtonClicked");
        previousButton = &Control("Previous", Sprite::Glyph("skip_previous"));
        nextButton = &Control("Next", Sprite::Glyph("skip_next"));
        Bind(*previousButton, previousButton->AddComponent<ScrubButtonController>(), "OnPreviousButtonPress");
        Bind(*nextButton, nextButton->AddComponent<ScrubButtonController>(), "OnNextButtonPress");
        muteButton = &Control("Mute", Sprite::Glyph("volume_up"));
        audio = &muteButton->AddComponent<AudioController>();
        Bind(*muteButton, *audio, "disableEnableAudio");
        audio->mediaPlayer = *player;
        audio->audioOnSprite = Sprite::Glyph("volume_up");
        audio->audioMuteSprite = Sprite::Glyph("volume_off");
        fullScreenButton = &Control("Full Screen", fullScreenSprite);
        fullScreen = &fullScreenButton->AddComponent<FullScreenButtonController>();
        fullScreen->fullScreenIcon = fullScreenSprite;
        fullScreen->exitFullScreenIcon = exitFullScreenSprite;
        Bind(*fullScreenButton, *fullScreen, "OnFullScreenToggle");
        fullScreen->videoHousing = *housing;
        fullScreen->videoOverlay = *overlay;
        fullScreen->parentCanvas = *canvas;
        GameObject& name =
            Rect("Name", *controls->GetComponent<RectTransform>(), {300, 60}, {0, 0}).gameObject();
        nameLabel = &name.AddComponent<Text>();
        name.AddComponent<VideoInformationController>();

        GameObject& hubObject = scene.CreateGameObject("VideoControls");
        hub = &hubObject.AddComponent<VideoControlsManager>();
        hub->playSprite = playSprite;
        hub->stopSprite = stopSprite;
        hub->videoInformationDisplay = name;
        hub->playbackControlButton = *playButton;
        hub->_audioControlButton = *muteButton;
        hub->previousScrubButton = *previousButton;
        hub->nextScrubButton = *nextButton;
        hub->_enlargePlayerButton = *fullScreenButton;
    }

    // Headsets "Hololens 1".. with addresses 10.0.0.1.., their buttons' handlers registered.
    void ListHeadsets(int count) {
        HololenseManager::StringArray names, addresses;
        for (int i = 1; i <= count; ++i) {
            // Names and addresses start at 1, but positions in the list start at 0:
            // ListHeadsets(3) followed by PressHeadset(1) loads "Hololens 2" at 10.0.0.2.
            names.emplace_back("Hololens " + std::to_string(i));
            addresses.emplace_back("10.0.0." + std::to_string(i));
        }
        headsets->UpdateList(names, addresses);
        // The new buttons need this frame to register their handlers; a press before it would have
        // nothing to call.
        world.Frame();
    }
    // For names or addresses that the numbered form can't give, such as a malformed address.
    // Entries are paired by position, so both arrays should have the same length.
    void ListHeadsets(HololenseManager::StringArray names, HololenseManager::StringArray addresses) {
        headsets->UpdateList(std::move(names), std::move(addresses));
        world.Frame();
    }

    // Assembled independently of the code under test, so it serves as the expected value. It uses
    // the constants above and not the current credentials; a test that changes those has to write
    // out its own URL.
    static std::string StreamOf(const std::string& address) {
        return "http://" + std::string(kPortalUser) + ":" + kPortalPassword + "@" + address +
               "/api/holographic/stream/live_med.mp4?holo=true&pv=true&mic=true&loopback=true";
    }

    // Fires the click event directly, with no pointer or layout involved, so buttons that are
    // hidden or overlapping can be pressed as well.
    void Click(GameObject& control) { control.GetComponent<Button>()->onClick.Invoke(); }
    void PressHeadset(size_t i) { Click(*headsets->hololensButtons().at(i)); }
    HololenseButtonBehaviour& Headset(size_t i) const {
        return *headsets->hololensButtons().at(i)->GetComponent<HololenseButtonBehaviour>();
    }
    const Sprite& Icon(GameObject& control) const { return control.GetComponent<Image>()->sprite; }
    float OverlayAlpha() const { return overlay->gameObject().GetComponent<CanvasGroup>()->alpha; }
    // Frames of 0.02 s for `seconds` (one fixed step each).
    void RunFor(double seconds) { world.Frames(static_cast<int>(seconds / 0.02 + 0.5)); }

    log::Capture capture; // keeps the expected lines off the console
    ManualWorld world;
    Scene& scene = world.scene;
    Sprite playSprite = Sprite::Glyph("play_arrow");
    Sprite stopSprite = Sprite::Glyph("stop");
    Sprite fullScreenSprite = Sprite::Glyph("fullscreen");
    Sprite exitFullScreenSprite = Sprite::Glyph("fullscreen_exit");
    RectTransform* canvas = nullptr;
    HololenseManager* headsets = nullptr;
    Player* player = nullptr;
    RectTransform* housing = nullptr;
    RectTransform* overlay = nullptr;
    OverlayController* overlayController = nullptr;
    GameObject* controls = nullptr;
    GameObject* playButton = nullptr;
    GameObject* previousButton = nullptr;
    GameObject* nextButton = nullptr;
    GameObject* muteButton = nullptr;
    GameObject* fullScreenButton = nullptr;
    AudioController* audio = nullptr;
    FullScreenButtonController* fullScreen = nullptr;
    Text* nameLabel = nullptr;
    VideoControlsManager* hub = nullptr;

private:
    // A rectangle of `size` anchored at its parent's centre, its pivot at `position` from there.
    RectTransform& Rect(const char* name, RectTransform& parent, Vector2 size, Vector2 position) {
        auto& rect = scene.CreateGameObject(name, &parent.gameObject()).AddComponent<RectTransform>();
        rect.sizeDelta = size;
        rect.anchoredPosition = position;
        return rect;
    }
    // The control must already carry a Button, which Control() adds, because the result of
    // GetComponent is used unchecked.
    static void Bind(GameObject& control, Component& target, const char* operation) {
        control.GetComponent<Button>()->onClick.AddPersistentListener(target, operation);
    }
    // A button with an icon in the overlay's controls.
    GameObject& Control(const char* name, Sprite icon) {
        // The controls share one size and position and so lie on top of each other. That is
        // harmless as long as tests press them through Click and not by screen position.
        GameObject& object =
            Rect(name, *controls->GetComponent<RectTransform>(), {126, 126}, {0, 0}).gameObject();
        object.AddComponent<Image>().sprite = std::move(icon);
        object.AddComponent<Button>();
        return object;
    }
};

} // namespace orvane::testing
