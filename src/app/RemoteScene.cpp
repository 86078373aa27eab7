#include "app/RemoteScene.h"

#include "app/HeadsetGridScene.h"
#include "app/LegacyLinkScene.h"
#include "app/LiveViewScene.h"
#include "app/RemoteLinkWiring.h"
#include "app/SessionPanel.h"
#include "app/SessionRecorder.h"
#include "app/render/Theme.h"
#include "controls/PatientManager.h"
#include "controls/ResponseButtonBehavior.h"
#include "controls/ResponseContentController.h"
#include "controls/ResponseManager.h"
#include "link/ControllerAddressEntry.h"
#include "link/CustomNetworkManager.h"
#include "link/LinkEvents.h"
#include "link/NetworkController.h"
#include "link/NetworkHandler.h"
#include "link/NetworkVitals.h"
#include "link/SearchProgress.h"
#include "liveview/FullScreenButtonController.h"
#include "liveview/HeadsetHealthMonitor.h"
#include "liveview/HeadsetHealthView.h"
#include "liveview/HololenseButtonBehaviour.h"
#include "liveview/HololenseManager.h"
#include "liveview/SideLoadController.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/MediaAudioStream.h"
#include "platform/device/Settings.h"
#include "platform/net/NetworkDiscovery.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HoldTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "platform/voicechat/VoiceBroadcastTrigger.h"
#include "platform/voicechat/VoiceChat.h"
#include "ui/PanelHandler.h"
#include "ui/TimeOutControl.h"
#include "ui/VersionNumberController.h"
#include "voice/ActiveAudioIndicatorController.h"
#include "voice/GameManager.h"
#include "voice/MicrophoneAndroidPermissions.h"
#include "voice/PermissionsRationaleDialog.h"
#include "voice/ServerData.h"
#include "voice/TalkControlView.h"
#include "voice/equalizerstuff.h"

#include <array>

namespace orvane {
namespace {

// The headset list's share of the band it shares with the video: small enough for the video's five
// 48 dp controls to fit beside it on a portrait canvas.
constexpr float kHeadsetShare = 0.28f;

// Canvas units a scroll area moves per wheel notch: about a third of a board button.
constexpr float kWheelStep = 60;

// A rectangle placed by its anchors: `min` and `max` are the anchor corners (0..1 of the parent,
// y up), `offsetMin` / `offsetMax` the edges' distances from them in canvas units.
struct Place {
    // Left at its defaults, a Place fills its parent, which is what passing {} to Ui relies on.
    Vector2 min{0, 0};
    Vector2 max{1, 1};
    Vector2 offsetMin{0, 0};
    Vector2 offsetMax{0, 0};
};

// A band across the parent at `top` canvas units from its top edge, `height` tall.
Place Band(float top, float height, float inset = 0) {
    // Offsets count upwards from the parent's top edge, hence the negative signs. Band(200, 860,
    // 24) gives (24, -1060) and (-24, -200): 860 units tall, 200 below the top, 24 in from each
    // side.
    return {{0, 1}, {1, 1}, {inset, -(top + height)}, {-inset, -top}};
}

// A box of `size` centred on the parent.
Place Centered(Vector2 size) {
    return {{0.5f, 0.5f}, {0.5f, 0.5f}, {-size.x / 2, -size.y / 2}, {size.x / 2, size.y / 2}};
}

class Builder {
public:
    explicit Builder(Scene& scene) : _scene(scene) {}

    // A null `parent` is passed on to the scene, which then puts the object at its root.
    GameObject& Ui(const char* name, GameObject* parent, const Place& place) {
        GameObject& object = _scene.CreateGameObject(name, parent);
        auto& rect = object.AddComponent<RectTransform>();
        rect.anchorMin = place.min;
        rect.anchorMax = place.max;
        rect.SetOffsetMin(place.offsetMin);
        rect.SetOffsetMax(place.offsetMax);
        return object;
    }

    Image& Panel(GameObject& object, Color color) {
        auto& image = object.AddComponent<Image>();
        image.color = color;
        return image;
    }

    Text& Label(const char* name, GameObject& parent, std::string text, float fontSize,
                TextAnchor alignment = TextAnchor::MiddleCenter, Color color = theme::kText,
                const Place& place = {}) {
        GameObject& object = Ui(name, &parent, place);
        auto& label = object.AddComponent<Text>();
        label.text = std::move(text);
        label.fontSize = fontSize;
        label.alignment = alignment;
        label.color = color;
        label.raycastTarget = false;
        return label;
    }

    Image& Icon(const char* name, GameObject& parent, const char* glyph, const Place& place,
                Color color = theme::kText) {
        GameObject& object = Ui(name, &parent, place);
        auto& image = object.AddComponent<Image>();
        image.sprite = Sprite::Glyph(glyph);
        image.color = color;
        image.preserveAspect = true;
        image.raycastTarget = false;
        return image;
    }

    // A button with no look of its own over `place` (48 dp or more), with `glyph` centred inside it,
    // `glyphSize` units square: an icon smaller than a finger that still takes a finger's tap.
    Button& IconButton(const char* name, GameObject& parent, const Place& place, const char* glyph,
                       float glyphSize, Color color) {
        GameObject& object = Ui(name, &parent, place);
        Icon("Glyph", object, glyph, Centered({glyphSize, glyphSize}), color);
        return object.AddComponent<Button>();
    }

    // A raised button with a centred label child named "Label".
    Button& LabelledButton(const char* name, GameObject* parent, const Place& place, std::string text,
                           float fontSize, Color color = theme::kRaised) {
        GameObject& object = Ui(name, parent, place);
        Panel(object, color);
        auto& button = object.AddComponent<Button>();
        Label("Label", object, std::move(text), fontSize);
        return button;
    }

    // A scroll area with a viewport and a content rectangle anchored to the viewport's top.
    GameObject& ScrollArea(const char* name, GameObject& parent, const Place& place, GameObject*& content) {
        GameObject& area = Ui(name, &parent, place);
        Panel(area, theme::kSurface);
        GameObject& viewport = Ui("Viewport", &area, {});
        content = &Ui("Content", &viewport, {{0, 1}, {1, 1}, {0, 0}, {0, 0}});
        content->GetComponent<RectTransform>()->pivot = {0.5f, 1};
        auto& scroll = area.AddComponent<ScrollRect>();
        scroll.viewport = viewport.GetComponent<RectTransform>();
        scroll.content = content->GetComponent<RectTransform>();
        scroll.horizontal = false;
        scroll.scrollSensitivity = kWheelStep;
        return area;
    }

private:
    Scene& _scene;
};

// ---- The parts of the scene, each built by a function of its own in the order of the scene (so
// in the order the screen is drawn, back to front). A part returns what the parts after it wire to.

// The canvas root of the operator's screen, inactive until the whole scene stands.
GameObject& BuildCanvas(Scene& scene, Builder& build, const RemoteSceneOptions& options) {
    GameObject& canvas = scene.CreateGameObject("Canvas");
    canvas.SetActive(false);
    auto& canvasRect = canvas.AddComponent<RectTransform>();
    canvasRect.anchorMin = canvasRect.anchorMax = {0, 0};
    canvasRect.pivot = {0, 0};
    canvasRect.sizeDelta = {RemoteScene::kCanvasWidth, RemoteScene::kCanvasHeight};
    build.Panel(canvas, theme::kBackground);
    canvas.AddComponent<TimeOutControl>().screenTimeout = !options.keepScreenAwake;
    return canvas;
}

struct HeaderPart {
    GameObject& root;
    // The active patient's name, and what opens the patient panel: the name, the icon before it
    // and the drop-down arrow after it.
    Text& patientName;
    std::array<Button*, 3> patientPanelOpeners;
    Image& statusIcon;
};

// The header: the active patient and the link's status.
HeaderPart BuildHeader(Builder& build, GameObject& canvas, const RemoteSceneOptions& options) {
    GameObject& header = build.Ui("Header", &canvas, Band(0, 180));
    build.Panel(header, theme::kSurface);
    // The patient's name opens the patient panel, and so do the icon before it and the drop-down
    // arrow after it, which say so; each takes taps over 48 dp around its glyph.
    Button& patientIcon = build.IconButton("PatientIcon", header, {{0, 0.5f}, {0, 0.5f}, {9, -72}, {153, 72}},
                                           "people", 90, theme::kMutedText);
    Button& patientArrow =
        build.IconButton("PatientArrow", header, {{1, 0.5f}, {1, 0.5f}, {-317, -72}, {-173, 72}},
                         "arrow_drop_down", 90, theme::kMutedText);
    // The name ends before the session opener when there is one.
    const float nameEnd = options.sessionFolder.empty() ? -317 : -461;
    Text& patientName = build.Label("PatientName", header, "Load a Scenario", 60, TextAnchor::MiddleLeft,
                                    theme::kText, {{0, 0}, {1, 1}, {153, 0}, {nameEnd, 0}});
    patientName.gameObject().SetTag("CID");
    patientName.raycastTarget = true;
    Button& patientNameButton = patientName.gameObject().AddComponent<Button>();
    Image& statusIcon =
        build.Icon("StatusIcon", header, "search", {{1, 0.5f}, {1, 0.5f}, {-160, -60}, {-40, 60}});
    return {header, patientName, {&patientNameButton, &patientIcon, &patientArrow}, statusIcon};
}

struct BoardPart {
    GameObject& content; // where the response buttons go
    Text& emptyText;
    GameObject& responseTemplate;
};

// The board of response buttons, and the template they are copied from.
BoardPart BuildBoard(Builder& build, GameObject& canvas) {
    GameObject* content = nullptr;
    GameObject& board = build.ScrollArea("Board", canvas, Band(200, 860, 24), content);
    content->SetTag("Scrollable");
    auto& grid = content->AddComponent<GridLayoutGroup>();
    // As many columns as fit: two filling the portrait board ((1080 - 2 * 24 inset - 2 * 16
    // padding - 20 spacing) / 2), more when a landscape window widens it.
    grid.cellSize = {490, 170};
    grid.spacing = {20, 20};
    grid.padding = {16, 16, 16, 16};
    grid.constraint = GridLayoutGroup::Constraint::Flexible;
    board.AddComponent<ResponseContentController>();
    // Over the board's empty area: why no buttons show (the board writes and shows it).
    Text& emptyText = build.Label("EmptyBoard", board, "", 44, TextAnchor::MiddleCenter, theme::kMutedText,
                                  {{0, 0}, {1, 1}, {60, 0}, {-60, 0}});
    emptyText.gameObject().SetActive(false);

    GameObject& responseTemplate = build.Ui("ResponseButton", &canvas, Centered({490, 170}));
    build.Panel(responseTemplate, theme::kAccent);
    Button& button = responseTemplate.AddComponent<Button>();
    // Lit for a moment after the response went out, under the label, with a tick.
    GameObject& sentHighlight = build.Ui("SentHighlight", &responseTemplate, {});
    build.Panel(sentHighlight, theme::kSent).raycastTarget = false;
    build.Icon("Tick", sentHighlight, "check", {{1, 0.5f}, {1, 0.5f}, {-76, -30}, {-16, 30}});
    sentHighlight.SetActive(false);
    build.Label("Label", responseTemplate, "", 48);
    responseTemplate.SetActive(false);
    auto& press = responseTemplate.AddComponent<ResponseButtonBehavior>();
    press.sentHighlight = &sentHighlight;
    button.onClick.AddPersistentListener(press, "OnPressButton");
    return {*content, emptyText, responseTemplate};
}

// The template of a headset button. The headset list copies it as it stands and does not switch
// the copies on: the template is active itself, under an inactive root that is never drawn.
GameObject& BuildHeadsetTemplate(Scene& scene, Builder& build) {
    GameObject& templates = scene.CreateGameObject("Templates");
    templates.SetActive(false);
    // Light with the behaviour's dark label; the selected one dark with its light label: the
    // indicator covers the button under the label, with an accent edge at the bottom.
    GameObject& headset = build.Ui("HeadsetButton", &templates, Centered({340, 226}));
    build.Panel(headset, theme::kHeadsetLight);
    headset.AddComponent<Button>();
    // A line between the light rows, which would otherwise run together.
    GameObject& divider = build.Ui("Divider", &headset, {{0, 0}, {1, 0}, {0, 0}, {0, 4}});
    build.Panel(divider, theme::kSurface).raycastTarget = false;
    GameObject& pressedIndicator = build.Ui("PressedIndicator", &headset, {});
    build.Panel(pressedIndicator, theme::kRaised).raycastTarget = false;
    GameObject& pressedEdge = build.Ui("Edge", &pressedIndicator, {{0, 0}, {1, 0}, {0, 0}, {0, 12}});
    build.Panel(pressedEdge, theme::kAccent).raycastTarget = false;
    pressedIndicator.SetActive(false);
    // The name above the health row; the name is the first text of the button. A name like
    // "HoloLens Bay 1" keeps to one line of the narrow list.
    build.Label("Label", headset, "", 36, TextAnchor::MiddleCenter, theme::kText,
                {{0, 0}, {1, 1}, {12, 64}, {-12, 0}});
    auto& behaviour = headset.AddComponent<HololenseButtonBehaviour>();
    behaviour.pressedIndicator = &pressedIndicator;
    // The health row, above the selected button's accent edge: the status dot and why a headset
    // does not answer on the left, its battery on the right. On the button itself, without a holder
    // of their own: the list's every button is walked each frame.
    auto& health = headset.AddComponent<HeadsetHealthView>();
    health.statusDot =
        &build.Icon("HealthDot", headset, "fiber_manual_record", {{0, 0}, {0, 0}, {18, 24}, {50, 56}});
    health.statusText = &build.Label("HealthStatus", headset, "", 28, TextAnchor::MiddleLeft, theme::kText,
                                     {{0, 0}, {1, 0}, {60, 16}, {-18, 64}});
    health.batteryIcon =
        &build.Icon("BatteryIcon", headset, "battery_unknown", {{1, 0}, {1, 0}, {-136, 18}, {-92, 62}});
    health.batteryText = &build.Label("Battery", headset, "", 30, TextAnchor::MiddleRight, theme::kText,
                                      {{1, 0}, {1, 0}, {-92, 16}, {-18, 64}});
    health.Show({});
    behaviour.label().color = behaviour._blackText;
    health.SetTextColor(behaviour._blackText);
    return headset;
}

// The band under the board: the headset list beside the video area. Returns the video area.
GameObject& BuildHeadsetsAndVideo(Scene& scene, Builder& build, GameObject& canvas, MainThreadQueue& queue) {
    GameObject& lower = build.Ui("Lower", &canvas, Band(1080, 620, 24));
    GameObject* content = nullptr;
    build.ScrollArea("Headsets", lower, {{0, 0}, {kHeadsetShare, 1}, {0, 0}, {-12, 0}}, content);
    content->AddComponent<VerticalLayoutGroup>().spacing = 0;
    Text& noHeadsets = build.Label("NoHeadsets", lower, "No headsets yet", 36, TextAnchor::MiddleCenter,
                                   theme::kMutedText, {{0, 0}, {kHeadsetShare, 1}, {0, 0}, {-12, 0}});
    GameObject& headsetTemplate = BuildHeadsetTemplate(scene, build);
    auto& headsets = content->AddComponent<HololenseManager>();
    headsets.InstantiateThisObject = &headsetTemplate;
    headsets.ErrorMessagePanel = &noHeadsets.gameObject();
    headsets.scrollRectContents = content;
    content->AddComponent<HeadsetHealthMonitor>(queue, SideLoadController::Credentials());

    GameObject& video = build.Ui("Video Housing", &lower, {{kHeadsetShare, 0}, {1, 1}, {12, 0}, {0, 0}});
    build.Panel(video, theme::kVideo);
    return video;
}

struct TalkPart {
    HoldTrigger& hold;
    TalkControlView& view;
};

// Push-to-talk: held, not clicked. The voice holder binds onHold / onRelease to ActivateMic /
// DeactivateMic; the view shows whether it is on air, or why it cannot be. 56 dp tall.
TalkPart BuildTalkControl(Builder& build, GameObject& canvas) {
    GameObject& talk = build.Ui("Talk", &canvas, {{0.5f, 0}, {0.5f, 0}, {-380, 40}, {380, 208}});
    Image& background = build.Panel(talk, theme::kRaised);
    auto& hold = talk.AddComponent<HoldTrigger>();
    Text& label = build.Label("Label", talk, "Hold to talk", 44, TextAnchor::MiddleCenter, theme::kText,
                              {{0, 0}, {1, 1}, {130, 0}, {-130, 0}});
    Image& icon = build.Icon("Microphone", talk, "mic", {{0, 0.5f}, {0, 0.5f}, {40, -45}, {130, 45}});
    // On air: the level meter, the spectrum of what the remote plays as one bar, with its label.
    // The bar's height is a few units, so the bar's holder stretches it.
    GameObject& meter = build.Ui("Meter", &talk, {{1, 0}, {1, 1}, {-160, 0}, {0, 0}});
    build.Label("Label", meter, "Level", 30, TextAnchor::MiddleRight, theme::kText,
                {{0, 0}, {1, 1}, {0, 0}, {-80, 0}});
    GameObject& spectrum = build.Ui("Spectrum", &meter, {{1, 0.5f}, {1, 0.5f}, {-60, -2}, {-30, 2}});
    spectrum.GetComponent<RectTransform>()->localScale = {1, 24, 1};
    GameObject& spectrumBar = build.Ui("Bar", &spectrum, {{0, 0.5f}, {1, 0.5f}, {0, -1}, {0, 1}});
    build.Panel(spectrumBar, theme::kAccent).raycastTarget = false;
    talk.AddComponent<equalizerstuff>().bars = {&spectrumBar};
    auto& view = talk.AddComponent<TalkControlView>();
    view.background = &background;
    view.label = &label;
    view.icon = &icon;
    view.meter = &meter;
    view.idleColor = theme::kRaised;
    view.onAirColor = theme::kOnAir;
    view.disabledColor = theme::kSurface;
    view.textColor = theme::kText;
    view.mutedTextColor = theme::kMutedText;
    return {hold, view};
}

void BuildVersionLabel(Builder& build, GameObject& canvas) {
    Text& version = build.Label("Version", canvas, "", 28, TextAnchor::LowerRight, theme::kMutedText,
                                {{1, 0}, {1, 0}, {-420, 4}, {-20, 38}});
    version.gameObject().AddComponent<VersionNumberController>();
}

// The headset's live video in `video` with its overlay controls (above the main screen, below the
// panels, so full screen covers the screen but not the panels), and the grid of every headset over
// the band of the list and the video.
void BuildLiveVideo(Scene& scene, MainThreadQueue& queue, GameObject& video) {
    GameObject& lower = *video.parent(); // before the live view moves the video into its layer
    LiveViewOptions liveView;
    liveView.audio = std::make_shared<MediaAudioStream>(AudioOutput::Shared());
    LiveViewScene::Build(scene, queue, video, liveView);
    HeadsetGridScene::Build(scene, queue, lower, video);
}

// Shown while the operator talks, a tab on the talk control; fades in and out. Over the video, so
// that it shows in full screen too.
void BuildTalkingIndicator(Builder& build, GameObject& canvas, TalkControlView& talk) {
    GameObject& talking =
        build.Ui("TalkingIndicator", &canvas, {{0.5f, 0}, {0.5f, 0}, {-160, 206}, {160, 264}});
    build.Panel(talking, theme::kOnAir).raycastTarget = false;
    build.Label("Label", talking, "<b>Talking</b>", 36);
    talking.AddComponent<CanvasGroup>();
    talking.AddComponent<ActiveAudioIndicatorController>();
    talking.SetActive(false);
    talk.indicator = talking.GetComponent<ActiveAudioIndicatorController>();
}

struct PanelOverBackdrop {
    GameObject& backdrop;
    GameObject& panel;
};

// A panel of `size` centred over the screen, which a backdrop dims; the panel fades in and out
// (PanelHandler). The caller fills the panel and hides it.
PanelOverBackdrop BuildPanelOverBackdrop(Builder& build, GameObject& canvas, const char* backdropName,
                                         const char* panelName, Vector2 size) {
    GameObject& backdrop = build.Ui(backdropName, &canvas, {});
    build.Panel(backdrop, theme::kScrim);
    backdrop.SetActive(false);
    GameObject& panel = build.Ui(panelName, &canvas, Centered(size));
    build.Panel(panel, theme::kSurface);
    panel.AddComponent<CanvasGroup>();
    panel.AddComponent<PanelHandler>();
    return {backdrop, panel};
}

struct PatientPanelPart {
    GameObject& backdrop;
    GameObject& panel;
    GameObject& list;
    Button& buttonTemplate;
    GameObject& activeMark; // on the template: what marks the active patient's button
};

// The patient panel over its backdrop.
PatientPanelPart BuildPatientPanel(Builder& build, GameObject& canvas) {
    auto [backdrop, panel] =
        BuildPanelOverBackdrop(build, canvas, "PatientBackdrop", "PatientPanel", {920, 1300});
    build.Label("Title", panel, "<b>Select a patient</b>", 56, TextAnchor::MiddleCenter, theme::kText,
                Band(20, 120));
    GameObject& list = build.Ui("List", &panel, {{0, 0}, {1, 1}, {40, 40}, {-40, -160}});
    list.AddComponent<VerticalLayoutGroup>().spacing = 20;
    Button& buttonTemplate =
        build.LabelledButton("PatientButton", &list, Band(0, 150), "", 52, theme::kRaised);
    // The active patient's button: an accent edge and a tick.
    GameObject& activeMark = build.Ui("ActiveMark", &buttonTemplate.gameObject(), {});
    GameObject& activeEdge = build.Ui("Edge", &activeMark, {{0, 0}, {0, 1}, {0, 0}, {16, 0}});
    build.Panel(activeEdge, theme::kAccent).raycastTarget = false;
    build.Icon("Tick", activeMark, "check", {{1, 0.5f}, {1, 0.5f}, {-100, -36}, {-28, 36}}, theme::kAccent);
    activeMark.SetActive(false);
    buttonTemplate.gameObject().SetActive(false);
    panel.SetActive(false);
    return {backdrop, panel, list, buttonTemplate, activeMark};
}

// On the status panel: the offer to connect to an address, and the field and button that do
// (high on the panel, clear of an on-screen keyboard).
ControllerAddressEntry& BuildAddressEntry(Builder& build, GameObject& panel,
                                          const RemoteSceneOptions& options) {
    Button& offer =
        build.LabelledButton("ConnectToAddress", &panel, Band(440, 130, 170), "Connect to address\u2026", 44);
    offer.gameObject().SetActive(false);
    GameObject& row = build.Ui("AddressEntry", &panel, Band(430, 220, 40));
    GameObject& fieldObject = build.Ui("Field", &row, {{0, 1}, {1, 1}, {0, -130}, {-280, 0}});
    build.Panel(fieldObject, theme::kBackground);
    Text& fieldText = build.Label("Text", fieldObject, "", 44, TextAnchor::MiddleLeft, theme::kText,
                                  {{0, 0}, {1, 1}, {28, 0}, {-20, 0}});
    auto& field = fieldObject.AddComponent<InputField>();
    field.textComponent = &fieldText;
    field.placeholder = "192.168.1.20 or controller:7777";
    field.keyboard = InputField::Keyboard::Numeric;
    field.textColor = theme::kText;
    field.placeholderColor = theme::kMutedText;
    fieldObject.AddComponent<Button>().onClick.AddPersistentListener(field, "Focus");
    Button& connect = build.LabelledButton("Connect", &row, {{1, 1}, {1, 1}, {-260, -130}, {0, 0}}, "Connect",
                                           44, theme::kAccent);
    Text& reason = build.Label("Reason", row, "", 32, TextAnchor::UpperLeft, theme::kText,
                               {{0, 0}, {1, 1}, {0, 0}, {0, -140}});
    reason.gameObject().SetActive(false);
    row.SetActive(false);
    auto& entry = panel.AddComponent<ControllerAddressEntry>();
    entry.offer = &offer.gameObject();
    entry.entry = &row;
    entry.field = &field;
    entry.reason = &reason;
    entry.settingsFile = options.settingsFile;
    entry.defaultPort = options.transportPort;
    offer.onClick.AddPersistentListener(entry, "Open");
    connect.onClick.AddPersistentListener(entry, "Connect");
    field.onSubmit.AddPersistentListener(entry, "Connect");
    return entry;
}

struct StatusPanelPart {
    GameObject& backdrop;
    GameObject& panel;
    Text& description;
    SearchProgress& progress;
    ControllerAddressEntry& addressEntry;
};

// The status panel of the link over its backdrop. While searching: the turning icon, the link's
// text, the time searched and, after 10 s, the offer to connect to an address and what is
// searched, how, and what to check.
StatusPanelPart BuildStatusPanel(Builder& build, GameObject& canvas, const RemoteSceneOptions& options) {
    auto [backdrop, panel] =
        BuildPanelOverBackdrop(build, canvas, "NetworkBackdrop", "NetworkingPanel", {920, 1100});
    Image& icon =
        build.Icon("Icon", panel, "sync", {{0.5f, 1}, {0.5f, 1}, {-70, -190}, {70, -50}}, theme::kAccent);
    Text& description =
        build.Label("Description", panel, "", 44, TextAnchor::MiddleCenter, theme::kText, Band(200, 140, 40));
    Text& elapsed =
        build.Label("Elapsed", panel, "", 38, TextAnchor::MiddleCenter, theme::kMutedText, Band(340, 70, 40));
    Text& hint =
        build.Label("Hint", panel, "", 32, TextAnchor::UpperCenter, theme::kMutedText, Band(660, 400, 60));
    ControllerAddressEntry& addressEntry = BuildAddressEntry(build, panel, options);
    auto& progress = panel.AddComponent<SearchProgress>();
    progress.icon = icon.GetComponent<RectTransform>();
    progress.iconImage = &icon;
    progress.searchingIcon = Sprite::Glyph("sync");
    progress.elapsed = &elapsed;
    progress.hint = &hint;
    addressEntry.progress = &progress;
    panel.SetActive(false);
    return {backdrop, panel, description, progress, addressEntry};
}

// ---- The components behind the screen, under the "Systems" root

ResponseManager& AddResponseManager(Scene& scene, GameObject& systems, const BoardPart& board) {
    auto& responses = scene.CreateGameObject("ResponseManager", &systems).AddComponent<ResponseManager>();
    responses.responseButtonTemplate = &board.responseTemplate;
    responses.parentTransformForInstantiation = board.content.GetComponent<RectTransform>();
    responses.emptyBoardText = &board.emptyText;
    return responses;
}

void AddPatientManager(Scene& scene, GameObject& systems, const HeaderPart& header,
                       const PatientPanelPart& patients, ResponseManager& responses) {
    auto& manager = scene.CreateGameObject("PatientManager", &systems).AddComponent<PatientManager>();
    manager.patientSelectBtnTemplate = &patients.buttonTemplate.gameObject();
    manager.contentContainer = &patients.list;
    manager.blackBackdrop = &patients.backdrop;
    manager.patientPanel = &patients.panel;
    manager.patientNameText = &header.patientName;
    manager.activeMark = &patients.activeMark;
    for (Button* opener : header.patientPanelOpeners)
        opener->onClick.AddPersistentListener(manager, "TogglePatientPanel");
    // A tap beside the panel closes it again.
    patients.backdrop.AddComponent<Button>().onClick.AddPersistentListener(manager, "TogglePatientPanel");
    Button& patientButton = patients.buttonTemplate;
    Text& patientLabel = *patientButton.gameObject().GetComponentInChildren<Text>(true);
    patientButton.onClick.AddPersistentListener(manager, "ChangeActivePatient", patientLabel);
    patientButton.onClick.AddPersistentListener(responses, "ForceUpdateButtons", patientLabel);
}

NetworkHandler& AddNetworkHandler(Scene& scene, GameObject& systems, const HeaderPart& header,
                                  const StatusPanelPart& status) {
    auto& handler = scene.CreateGameObject("NetworkHandler", &systems).AddComponent<NetworkHandler>();
    handler.networkingPanel = &status.panel;
    handler.networkImage = &header.statusIcon;
    handler.Description = &status.description;
    handler.blackBackdropPanel = &status.backdrop;
    handler.connected = Sprite::Glyph("link");
    handler.looking = Sprite::Glyph("search");
    handler.disconnected = Sprite::Glyph("link_off");
    status.progress.status = &handler;
    return handler;
}

// The player template (inactive, copied by the library for every client's player object), and the
// connection manager with its discovery.
CustomNetworkManager& AddNetworkManager(Scene& scene, GameObject& systems, MainThreadQueue& queue,
                                        const RemoteSceneOptions& options, const StatusPanelPart& status) {
    GameObject& player = scene.CreateGameObject("Player");
    player.SetActive(false);
    player.SetTag("Network");
    player.AddComponent<NetworkIdentity>();
    player.AddComponent<NetworkController>();
    player.AddComponent<NetworkVitals>();

    GameObject& network = scene.CreateGameObject("NetworkManager", &systems);
    auto& discovery = network.AddComponent<NetworkDiscovery>();
    discovery.handshake = options.discoveryHandshake;
    discovery.port = options.discoveryPort;
    discovery.interval = options.discoveryInterval;
    discovery.broadcastAddress = options.broadcastAddress;
    discovery.interfaces = options.interfaces;
    discovery.mainThreadQueue = &queue;
    status.progress.discovery = &discovery;
    auto& manager = network.AddComponent<CustomNetworkManager>();
    status.progress.manager = &manager;
    status.addressEntry.manager = &manager;
    manager.networkDiscovery = &discovery;
    manager.playerTemplate = &player;
    manager.transportTimeoutSeconds = options.linkTimeout;
    manager.mainThreadQueue = &queue;
    manager.knownAddress = options.controllerAddress;
    if (!options.lastControllerFile.empty())
        manager.lastController.emplace(options.lastControllerFile);
    return manager;
}

// The voice holder with its chat (switched on by the holder 0.5 s after start), the transmission
// gate and the loop-back player, held by the talk control.
void AddVoice(Scene& scene, GameObject& systems, MainThreadQueue& queue, const RemoteSceneOptions& options,
              CustomNetworkManager& network, const TalkPart& talk) {
    GameObject& voice = scene.CreateGameObject("ServerData", &systems);
    GameObject& chatObject = scene.CreateGameObject("VoiceChat", &voice);
    chatObject.SetActive(false);
    auto& chat = chatObject.AddComponent<VoiceChat>();
    chat.network = &network;
    chat.mainThreadQueue = &queue;
    auto& serverData = voice.AddComponent<ServerData>();
    serverData.voiceComms = &chat;
    serverData._vcBroadcaster = &voice.AddComponent<VoiceBroadcastTrigger>();
    serverData.audioSource = &voice.AddComponent<AudioSource>();
    serverData.releaseTail = options.voiceReleaseTail;
    talk.hold.onHold.AddPersistentListener(serverData, "ActivateMic");
    talk.hold.onRelease.AddPersistentListener(serverData, "DeactivateMic");
    // After ActivateMic, whose permission check may find a microphone that came since.
    talk.hold.onHold.AddPersistentListener(talk.view, "Pressed");
    talk.hold.onRelease.AddPersistentListener(talk.view, "Released");
}

struct SystemsPart {
    GameObject& root;
    NetworkHandler& networkHandler;
    GameObject& permissions; // the microphone's permission request, whose notice is built on top
};

SystemsPart BuildSystems(Scene& scene, MainThreadQueue& queue, const RemoteSceneOptions& options,
                         const HeaderPart& header, const BoardPart& board, const PatientPanelPart& patients,
                         const StatusPanelPart& status, const TalkPart& talk) {
    GameObject& systems = scene.CreateGameObject("Systems");
    systems.SetActive(false);
    ResponseManager& responses = AddResponseManager(scene, systems, board);
    AddPatientManager(scene, systems, header, patients, responses);
    NetworkHandler& networkHandler = AddNetworkHandler(scene, systems, header, status);
    RemoteLinkWiring::Connect(scene.CreateGameObject("LinkEvents", &systems).AddComponent<LinkEvents>());
    CustomNetworkManager& network = AddNetworkManager(scene, systems, queue, options, status);
    AddVoice(scene, systems, queue, options, network, talk);
    GameObject& permissions = scene.CreateGameObject("GameManager", &systems);
    permissions.AddComponent<GameManager>();
    permissions.AddComponent<MicrophoneAndroidPermissions>();
    return {systems, networkHandler, permissions};
}

// The microphone notice: a card on top of everything, above the talk control and clear of the
// board, shown while the microphone cannot be used, until the operator closes it. A dark rim sets
// the card off from the lists under it; rim and card take the taps over their area. The dialog
// that shows it sits with the permission request.
void BuildMicrophoneNotice(Scene& scene, Builder& build, GameObject& canvas, GameObject& permissions) {
    GameObject& notice =
        build.Ui("MicrophoneNotice", &canvas, {{0.5f, 0}, {0.5f, 0}, {-470, 280}, {470, 880}});
    build.Panel(notice, theme::kNoticeRim);
    notice.SetTag("MicrophoneRequest");
    GameObject& card = build.Ui("Card", &notice, {{0, 0}, {1, 1}, {10, 10}, {-10, -10}});
    build.Panel(card, theme::kRaised);
    GameObject& edge = build.Ui("Edge", &card, Band(0, 10));
    build.Panel(edge, theme::kMutedText).raycastTarget = false;
    build.Icon("Icon", card, "mic_off", {{0, 1}, {0, 1}, {40, -140}, {130, -50}}, theme::kMutedText);
    Text& title = build.Label("Title", card, "", 50, TextAnchor::MiddleLeft, theme::kText,
                              {{0, 1}, {1, 1}, {150, -150}, {-40, -40}});
    Text& message = build.Label("Message", card, "", 38, TextAnchor::UpperLeft, theme::kText,
                                {{0, 0}, {1, 1}, {40, 204}, {-40, -170}});
    Button& close = build.LabelledButton("Close", &card, {{1, 0}, {1, 0}, {-340, 40}, {-40, 184}}, "Close",
                                         44, theme::kAccent);
    notice.SetActive(false);
    // Kept off the video in full screen.
    auto& group = notice.AddComponent<CanvasGroup>();
    for (auto* fullScreen : scene.FindObjectsOfType<FullScreenButtonController>(true))
        fullScreen->hiddenInFullScreen.emplace_back(group);
    auto& rationale = permissions.AddComponent<PermissionsRationaleDialog>();
    rationale.infoPanel = &notice;
    rationale.title = &title;
    rationale.message = &message;
    rationale.permissionText = "Orvane Talk needs the microphone so that you can speak into the simulation. "
                               "Allow it in the system's settings, then come back.";
    rationale.noMicrophoneText = "No microphone could be opened on this device. Connect one to talk into the "
                                 "simulation; responses, patients and video work without it.";
    close.onClick.AddPersistentListener(rationale, "CloseWindow");
}

// The Session panel over its backdrop, its opener in the header left of the patient arrow, and the
// recorder behind it (in `systems`, so it starts with the other components).
void BuildSessionPanel(Builder& build, Scene& scene, MainThreadQueue& queue, GameObject& canvas,
                       GameObject& header, GameObject& systems, const RemoteSceneOptions& options) {
    auto& recorder = scene.CreateGameObject("SessionRecorder", &systems)
                         .AddComponent<SessionRecorder>(queue, options.sessionFolder);
    recorder.recordVideo = options.recordVideo;
    Button& opener = build.IconButton("SessionIcon", header, {{1, 0.5f}, {1, 0.5f}, {-461, -72}, {-317, 72}},
                                      "history", 80, theme::kMutedText);

    GameObject& backdrop = build.Ui("SessionBackdrop", &canvas, {});
    build.Panel(backdrop, theme::kScrim);
    backdrop.SetActive(false);
    GameObject& panel = build.Ui("SessionPanel", &canvas, Centered({920, 1500}));
    build.Panel(panel, theme::kSurface);
    build.Label("Title", panel, "<b>Session</b>", 56, TextAnchor::MiddleLeft, theme::kText,
                {{0, 1}, {1, 1}, {40, -130}, {-40, -20}});
    Text& file = build.Label("File", panel, "", 30, TextAnchor::MiddleLeft, theme::kMutedText,
                             {{0, 1}, {1, 1}, {40, -190}, {-40, -130}});
    auto& view = panel.AddComponent<SessionPanel>();
    view.recorder = &recorder;
    view.panel = &panel;
    view.backdrop = &backdrop;
    view.fileLabel = &file;
    constexpr float kRowTop = 210, kRowHeight = 54;
    for (size_t row = 0; row < SessionRecord::kRecentEvents; ++row) {
        const float top = kRowTop + static_cast<float>(row) * kRowHeight;
        view.times.emplace_back(&build.Label("Time", panel, "", 32, TextAnchor::MiddleLeft, theme::kMutedText,
                                             {{0, 1}, {0, 1}, {40, -(top + kRowHeight)}, {200, -top}}));
        view.events.emplace_back(&build.Label("Event", panel, "", 34, TextAnchor::MiddleLeft, theme::kText,
                                              {{0, 1}, {1, 1}, {210, -(top + kRowHeight)}, {-40, -top}}));
    }
    Button& newSession = build.LabelledButton("NewSession", &panel, {{0, 0}, {0, 0}, {40, 40}, {480, 184}},
                                              "New session", 44, theme::kAccent);
    newSession.onClick.AddPersistentListener(view, "NewSession");
    Button& close =
        build.LabelledButton("Close", &panel, {{1, 0}, {1, 0}, {-340, 40}, {-40, 184}}, "Close", 44);
    for (Button* toggle : {&opener, &close, &backdrop.AddComponent<Button>()})
        toggle->onClick.AddPersistentListener(view, "Toggle");
    panel.SetActive(false);
}

} // namespace

GameObject& RemoteScene::Build(Scene& scene, MainThreadQueue& queue, const RemoteSceneOptions& options) {
    Builder build(scene);
    // The operator's screen, back to front.
    GameObject& canvas = BuildCanvas(scene, build, options);
    const HeaderPart header = BuildHeader(build, canvas, options);
    const BoardPart board = BuildBoard(build, canvas);
    GameObject& video = BuildHeadsetsAndVideo(scene, build, canvas, queue);
    const TalkPart talk = BuildTalkControl(build, canvas);
    BuildVersionLabel(build, canvas);
    BuildLiveVideo(scene, queue, video);
    BuildTalkingIndicator(build, canvas, talk.view);
    const PatientPanelPart patients = BuildPatientPanel(build, canvas);
    const StatusPanelPart status = BuildStatusPanel(build, canvas, options);

    // The components behind the screen, then the microphone notice over the screen and its panels.
    const SystemsPart systems = BuildSystems(scene, queue, options, header, board, patients, status, talk);
    BuildMicrophoneNotice(scene, build, canvas, systems.permissions);
    LegacyLinkScene::Add(scene, systems.networkHandler, queue, Settings::Current(), &systems.root);
    if (!options.sessionFolder.empty())
        BuildSessionPanel(build, scene, queue, canvas, header.root, systems.root, options);

    canvas.SetActive(true);
    systems.root.SetActive(true);
    return canvas;
}

} // namespace orvane
