#include "app/RemoteScene.h"

#include "app/HeadsetGridScene.h"
#include "app/LegacyLinkScene.h"
#include "app/LiveViewScene.h"
#include "app/RemoteLinkWiring.h"
#include "platform/ui/HoldTrigger.h"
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
#include "platform/voicechat/VoiceBroadcastTrigger.h"
#include "platform/voicechat/VoiceChat.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"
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

namespace orvane {
namespace {

// The dark theme.
constexpr Color kBackground{0.07f, 0.08f, 0.09f, 1};
constexpr Color kSurface{0.13f, 0.15f, 0.17f, 1};
constexpr Color kRaised{0.19f, 0.22f, 0.25f, 1};
constexpr Color kAccent{0.16f, 0.55f, 0.96f, 1};
// A board button whose response just went out: the accent, darker, so the white label still reads.
constexpr Color kSent{0.05f, 0.33f, 0.66f, 1};
constexpr Color kText{0.93f, 0.94f, 0.95f, 1};
constexpr Color kMutedText{0.62f, 0.66f, 0.70f, 1};
constexpr Color kScrim{0, 0, 0, 0.72f};
// The unselected headset buttons: light, for the dark label the headset list gives them.
constexpr Color kHeadsetLight{0.84f, 0.87f, 0.89f, 1};
constexpr Color kOnAir{0.80f, 0.16f, 0.18f, 1};

// The headset list's share of the band it shares with the video: small enough for the video's five
// 48 dp controls to fit beside it on a portrait canvas.
constexpr float kHeadsetShare = 0.28f;

// Canvas units a scroll area moves per wheel notch: about a third of a board button.
constexpr float kWheelStep = 60;

// A rectangle placed by its anchors: `min` and `max` are the anchor corners (0..1 of the parent,
// y up), `offsetMin` / `offsetMax` the edges' distances from them in canvas units.
struct Place {
    Vector2 min{0, 0};
    Vector2 max{1, 1};
    Vector2 offsetMin{0, 0};
    Vector2 offsetMax{0, 0};
};

// A band across the parent at `top` canvas units from its top edge, `height` tall.
Place Band(float top, float height, float inset = 0) {
    return {{0, 1}, {1, 1}, {inset, -(top + height)}, {-inset, -top}};
}

// A box of `size` centred on the parent.
Place Centered(Vector2 size) {
    return {{0.5f, 0.5f}, {0.5f, 0.5f}, {-size.x / 2, -size.y / 2}, {size.x / 2, size.y / 2}};
}

class Builder {
public:
    explicit Builder(Scene& scene) : _scene(scene) {}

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
                TextAnchor alignment = TextAnchor::MiddleCenter, Color color = kText,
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
                Color color = kText) {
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
                           float fontSize, Color color = kRaised) {
        GameObject& object = Ui(name, parent, place);
        Panel(object, color);
        auto& button = object.AddComponent<Button>();
        Label("Label", object, std::move(text), fontSize);
        return button;
    }

    // A scroll area with a viewport and a content rectangle anchored to the viewport's top.
    GameObject& ScrollArea(const char* name, GameObject& parent, const Place& place, GameObject*& content) {
        GameObject& area = Ui(name, &parent, place);
        Panel(area, kSurface);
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

} // namespace

GameObject& RemoteScene::Build(Scene& scene, MainThreadQueue& queue, const RemoteSceneOptions& options) {
    Builder build(scene);

    // ---- The operator's screen
    GameObject& canvas = scene.CreateGameObject("Canvas");
    canvas.SetActive(false);
    auto& canvasRect = canvas.AddComponent<RectTransform>();
    canvasRect.anchorMin = canvasRect.anchorMax = {0, 0};
    canvasRect.pivot = {0, 0};
    canvasRect.sizeDelta = {kCanvasWidth, kCanvasHeight};
    build.Panel(canvas, kBackground);
    canvas.AddComponent<TimeOutControl>().screenTimeout = !options.keepScreenAwake;

    GameObject& header = build.Ui("Header", &canvas, Band(0, 180));
    build.Panel(header, kSurface);
    // The patient's name opens the patient panel, and so do the icon before it and the drop-down
    // arrow after it, which say so; each takes taps over 48 dp around its glyph.
    Button& patientIconButton = build.IconButton(
        "PatientIcon", header, {{0, 0.5f}, {0, 0.5f}, {9, -72}, {153, 72}}, "people", 90, kMutedText);
    Button& patientArrowButton =
        build.IconButton("PatientArrow", header, {{1, 0.5f}, {1, 0.5f}, {-317, -72}, {-173, 72}},
                         "arrow_drop_down", 90, kMutedText);
    Text& patientName = build.Label("PatientName", header, "Load a Scenario", 60, TextAnchor::MiddleLeft,
                                    kText, {{0, 0}, {1, 1}, {153, 0}, {-317, 0}});
    patientName.gameObject().SetTag("CID");
    patientName.raycastTarget = true;
    Button& patientHeaderButton = patientName.gameObject().AddComponent<Button>();
    Image& statusIcon =
        build.Icon("StatusIcon", header, "search", {{1, 0.5f}, {1, 0.5f}, {-160, -60}, {-40, 60}});

    GameObject* boardContent = nullptr;
    GameObject& board = build.ScrollArea("Board", canvas, Band(200, 860, 24), boardContent);
    boardContent->SetTag("Scrollable");
    auto& grid = boardContent->AddComponent<GridLayoutGroup>();
    // As many columns as fit: two filling the portrait board ((1080 - 2 * 24 inset - 2 * 16
    // padding - 20 spacing) / 2), more when a landscape window widens it.
    grid.cellSize = {490, 170};
    grid.spacing = {20, 20};
    grid.padding = {16, 16, 16, 16};
    grid.constraint = GridLayoutGroup::Constraint::Flexible;
    board.AddComponent<ResponseContentController>();
    // Over the board's empty area: why no buttons show (the board writes and shows it).
    Text& emptyBoard = build.Label("EmptyBoard", board, "", 44, TextAnchor::MiddleCenter, kMutedText,
                                   {{0, 0}, {1, 1}, {60, 0}, {-60, 0}});
    emptyBoard.gameObject().SetActive(false);

    GameObject& responseTemplateObject = build.Ui("ResponseButton", &canvas, Centered({490, 170}));
    build.Panel(responseTemplateObject, kAccent);
    Button& responseTemplate = responseTemplateObject.AddComponent<Button>();
    // Lit for a moment after the response went out, under the label, with a tick.
    GameObject& sentHighlight = build.Ui("SentHighlight", &responseTemplateObject, {});
    build.Panel(sentHighlight, kSent).raycastTarget = false;
    build.Icon("Tick", sentHighlight, "check", {{1, 0.5f}, {1, 0.5f}, {-76, -30}, {-16, 30}});
    sentHighlight.SetActive(false);
    build.Label("Label", responseTemplateObject, "", 48);
    responseTemplateObject.SetActive(false);
    auto& press = responseTemplateObject.AddComponent<ResponseButtonBehavior>();
    press.sentHighlight = &sentHighlight;
    responseTemplate.onClick.AddPersistentListener(press, "OnPressButton");

    GameObject& lower = build.Ui("Lower", &canvas, Band(1080, 620, 24));
    GameObject* headsetContent = nullptr;
    build.ScrollArea("Headsets", lower, {{0, 0}, {kHeadsetShare, 1}, {0, 0}, {-12, 0}}, headsetContent);
    auto& headsetLayout = headsetContent->AddComponent<VerticalLayoutGroup>();
    headsetLayout.spacing = 0;
    Text& noHeadsets = build.Label("NoHeadsets", lower, "No headsets yet", 36, TextAnchor::MiddleCenter,
                                   kMutedText, {{0, 0}, {kHeadsetShare, 1}, {0, 0}, {-12, 0}});
    // The headset list copies its template as it stands and does not switch the copies on: the
    // template is active itself, under an inactive root that is never drawn.
    GameObject& templates = scene.CreateGameObject("Templates");
    templates.SetActive(false);
    // Light with the behaviour's dark label; the selected one dark with its light label: the
    // indicator covers the button under the label, with an accent edge at the bottom.
    GameObject& headsetTemplate = build.Ui("HeadsetButton", &templates, Centered({340, 226}));
    build.Panel(headsetTemplate, kHeadsetLight);
    headsetTemplate.AddComponent<Button>();
    // A line between the light rows, which would otherwise run together.
    GameObject& headsetDivider = build.Ui("Divider", &headsetTemplate, {{0, 0}, {1, 0}, {0, 0}, {0, 4}});
    build.Panel(headsetDivider, kSurface).raycastTarget = false;
    GameObject& pressedIndicator = build.Ui("PressedIndicator", &headsetTemplate, {});
    build.Panel(pressedIndicator, kRaised).raycastTarget = false;
    GameObject& pressedEdge = build.Ui("Edge", &pressedIndicator, {{0, 0}, {1, 0}, {0, 0}, {0, 12}});
    build.Panel(pressedEdge, kAccent).raycastTarget = false;
    pressedIndicator.SetActive(false);
    // The name above the health row; the name is the first text of the button. A name like
    // "HoloLens Bay 1" keeps to one line of the narrow list.
    build.Label("Label", headsetTemplate, "", 36, TextAnchor::MiddleCenter, kText, {{0, 0}, {1, 1}, {12, 64}, {-12, 0}});
    auto& headsetBehaviour = headsetTemplate.AddComponent<HololenseButtonBehaviour>();
    headsetBehaviour.pressedIndicator = &pressedIndicator;
    // The health row, above the selected button's accent edge: the status dot and why a headset
    // does not answer on the left, its battery on the right. On the button itself, without a holder
    // of their own: the list's every button is walked each frame.
    auto& healthView = headsetTemplate.AddComponent<HeadsetHealthView>();
    healthView.statusDot =
        &build.Icon("HealthDot", headsetTemplate, "fiber_manual_record", {{0, 0}, {0, 0}, {18, 24}, {50, 56}});
    healthView.statusText = &build.Label("HealthStatus", headsetTemplate, "", 28, TextAnchor::MiddleLeft, kText,
                                         {{0, 0}, {1, 0}, {60, 16}, {-18, 64}});
    healthView.batteryIcon =
        &build.Icon("BatteryIcon", headsetTemplate, "battery_unknown", {{1, 0}, {1, 0}, {-136, 18}, {-92, 62}});
    healthView.batteryText = &build.Label("Battery", headsetTemplate, "", 30, TextAnchor::MiddleRight, kText,
                                          {{1, 0}, {1, 0}, {-92, 16}, {-18, 64}});
    healthView.Show({});
    headsetBehaviour.label().color = headsetBehaviour._blackText;
    healthView.SetTextColor(headsetBehaviour._blackText);
    auto& headsets = headsetContent->AddComponent<HololenseManager>();
    headsets.InstantiateThisObject = &headsetTemplate;
    headsets.ErrorMessagePanel = &noHeadsets.gameObject();
    headsets.scrollRectContents = headsetContent;
    headsetContent->AddComponent<HeadsetHealthMonitor>(queue, SideLoadController::Credentials());

    GameObject& video = build.Ui("Video Housing", &lower, {{kHeadsetShare, 0}, {1, 1}, {12, 0}, {0, 0}});
    build.Panel(video, Color{0, 0, 0, 1});

    // Push-to-talk: held, not clicked. The voice holder binds onHold / onRelease to ActivateMic /
    // DeactivateMic; the view shows whether it is on air, or why it cannot be. 56 dp tall.
    GameObject& talk = build.Ui("Talk", &canvas, {{0.5f, 0}, {0.5f, 0}, {-380, 40}, {380, 208}});
    Image& talkBackground = build.Panel(talk, kRaised);
    auto& talkHold = talk.AddComponent<HoldTrigger>();
    Text& talkLabel = build.Label("Label", talk, "Hold to talk", 44, TextAnchor::MiddleCenter, kText,
                                  {{0, 0}, {1, 1}, {130, 0}, {-130, 0}});
    Image& talkIcon = build.Icon("Microphone", talk, "mic", {{0, 0.5f}, {0, 0.5f}, {40, -45}, {130, 45}});
    // On air: the level meter, the spectrum of what the remote plays as one bar, with its label.
    // The bar's height is a few units, so the bar's holder stretches it.
    GameObject& meter = build.Ui("Meter", &talk, {{1, 0}, {1, 1}, {-160, 0}, {0, 0}});
    build.Label("Label", meter, "Level", 30, TextAnchor::MiddleRight, kText, {{0, 0}, {1, 1}, {0, 0}, {-80, 0}});
    GameObject& spectrum = build.Ui("Spectrum", &meter, {{1, 0.5f}, {1, 0.5f}, {-60, -2}, {-30, 2}});
    spectrum.GetComponent<RectTransform>()->localScale = {1, 24, 1};
    GameObject& spectrumBar = build.Ui("Bar", &spectrum, {{0, 0.5f}, {1, 0.5f}, {0, -1}, {0, 1}});
    build.Panel(spectrumBar, kAccent).raycastTarget = false;
    talk.AddComponent<equalizerstuff>().bars = {&spectrumBar};
    auto& talkView = talk.AddComponent<TalkControlView>();
    talkView.background = &talkBackground;
    talkView.label = &talkLabel;
    talkView.icon = &talkIcon;
    talkView.meter = &meter;
    talkView.idleColor = kRaised;
    talkView.onAirColor = kOnAir;
    talkView.disabledColor = kSurface;
    talkView.textColor = kText;
    talkView.mutedTextColor = kMutedText;

    Text& version = build.Label("Version", canvas, "", 28, TextAnchor::LowerRight, kMutedText,
                                {{1, 0}, {1, 0}, {-420, 4}, {-20, 38}});
    version.gameObject().AddComponent<VersionNumberController>();

    // ---- The headset's live video with its overlay controls (above the main screen, below the
    // panels, so full screen covers the screen but not the panels)
    LiveViewOptions liveView;
    liveView.audio = std::make_shared<MediaAudioStream>(AudioOutput::Shared());
    LiveViewScene::Build(scene, queue, video, liveView);
    HeadsetGridScene::Build(scene, queue, lower, video);

    // ---- Shown while the operator talks, a tab on the talk control; fades in and out. Over the
    // video, so that it shows in full screen too.
    GameObject& talking = build.Ui("TalkingIndicator", &canvas, {{0.5f, 0}, {0.5f, 0}, {-160, 206}, {160, 264}});
    build.Panel(talking, kOnAir).raycastTarget = false;
    build.Label("Label", talking, "<b>Talking</b>", 36);
    talking.AddComponent<CanvasGroup>();
    talking.AddComponent<ActiveAudioIndicatorController>();
    talking.SetActive(false);
    talkView.indicator = talking.GetComponent<ActiveAudioIndicatorController>();

    // ---- The patient panel over its backdrop
    GameObject& patientBackdrop = build.Ui("PatientBackdrop", &canvas, {});
    build.Panel(patientBackdrop, kScrim);
    patientBackdrop.SetActive(false);
    GameObject& patientPanel = build.Ui("PatientPanel", &canvas, Centered({920, 1300}));
    build.Panel(patientPanel, kSurface);
    patientPanel.AddComponent<CanvasGroup>();
    patientPanel.AddComponent<PanelHandler>();
    build.Label("Title", patientPanel, "<b>Select a patient</b>", 56, TextAnchor::MiddleCenter, kText,
                Band(20, 120));
    GameObject& patientList = build.Ui("List", &patientPanel, {{0, 0}, {1, 1}, {40, 40}, {-40, -160}});
    auto& patientLayout = patientList.AddComponent<VerticalLayoutGroup>();
    patientLayout.spacing = 20;
    Button& patientTemplate =
        build.LabelledButton("PatientButton", &patientList, Band(0, 150), "", 52, kRaised);
    // The active patient's button: an accent edge and a tick.
    GameObject& activeMark = build.Ui("ActiveMark", &patientTemplate.gameObject(), {});
    GameObject& activeEdge = build.Ui("Edge", &activeMark, {{0, 0}, {0, 1}, {0, 0}, {16, 0}});
    build.Panel(activeEdge, kAccent).raycastTarget = false;
    build.Icon("Tick", activeMark, "check", {{1, 0.5f}, {1, 0.5f}, {-100, -36}, {-28, 36}}, kAccent);
    activeMark.SetActive(false);
    patientTemplate.gameObject().SetActive(false);
    patientPanel.SetActive(false);

    // ---- The status panel of the link over its backdrop
    GameObject& networkBackdrop = build.Ui("NetworkBackdrop", &canvas, {});
    build.Panel(networkBackdrop, kScrim);
    networkBackdrop.SetActive(false);
    // While searching: the turning icon, the link's text, the time searched and, after 10 s, the
    // offer to connect to an address (high on the panel, clear of an on-screen keyboard) and what
    // is searched, how, and what to check.
    GameObject& networkingPanel = build.Ui("NetworkingPanel", &canvas, Centered({920, 1100}));
    build.Panel(networkingPanel, kSurface);
    networkingPanel.AddComponent<CanvasGroup>();
    networkingPanel.AddComponent<PanelHandler>();
    Image& searchIcon = build.Icon("Icon", networkingPanel, "sync",
                                   {{0.5f, 1}, {0.5f, 1}, {-70, -190}, {70, -50}}, kAccent);
    Text& description = build.Label("Description", networkingPanel, "", 44, TextAnchor::MiddleCenter, kText,
                                    Band(200, 140, 40));
    Text& searchElapsed = build.Label("Elapsed", networkingPanel, "", 38, TextAnchor::MiddleCenter,
                                      kMutedText, Band(340, 70, 40));
    Text& searchHint = build.Label("Hint", networkingPanel, "", 32, TextAnchor::UpperCenter, kMutedText,
                                   Band(660, 400, 60));
    Button& offerAddress = build.LabelledButton("ConnectToAddress", &networkingPanel, Band(440, 130, 170),
                                                "Connect to address\u2026", 44);
    offerAddress.gameObject().SetActive(false);
    GameObject& addressRow = build.Ui("AddressEntry", &networkingPanel, Band(430, 220, 40));
    GameObject& fieldObject = build.Ui("Field", &addressRow, {{0, 1}, {1, 1}, {0, -130}, {-280, 0}});
    build.Panel(fieldObject, kBackground);
    Text& fieldText = build.Label("Text", fieldObject, "", 44, TextAnchor::MiddleLeft, kText,
                                  {{0, 0}, {1, 1}, {28, 0}, {-20, 0}});
    auto& addressField = fieldObject.AddComponent<InputField>();
    addressField.textComponent = &fieldText;
    addressField.placeholder = "192.168.1.20 or controller:7777";
    addressField.keyboard = InputField::Keyboard::Numeric;
    addressField.textColor = kText;
    addressField.placeholderColor = kMutedText;
    fieldObject.AddComponent<Button>().onClick.AddPersistentListener(addressField, "Focus");
    Button& connectAddress = build.LabelledButton("Connect", &addressRow, {{1, 1}, {1, 1}, {-260, -130}, {0, 0}},
                                                  "Connect", 44, kAccent);
    Text& addressReason = build.Label("Reason", addressRow, "", 32, TextAnchor::UpperLeft, kText,
                                      {{0, 0}, {1, 1}, {0, 0}, {0, -140}});
    addressReason.gameObject().SetActive(false);
    addressRow.SetActive(false);
    auto& addressEntry = networkingPanel.AddComponent<ControllerAddressEntry>();
    addressEntry.offer = &offerAddress.gameObject();
    addressEntry.entry = &addressRow;
    addressEntry.field = &addressField;
    addressEntry.reason = &addressReason;
    addressEntry.settingsFile = options.settingsFile;
    addressEntry.defaultPort = options.transportPort;
    offerAddress.onClick.AddPersistentListener(addressEntry, "Open");
    connectAddress.onClick.AddPersistentListener(addressEntry, "Connect");
    addressField.onSubmit.AddPersistentListener(addressEntry, "Connect");
    auto& searchProgress = networkingPanel.AddComponent<SearchProgress>();
    searchProgress.icon = searchIcon.GetComponent<RectTransform>();
    searchProgress.iconImage = &searchIcon;
    searchProgress.searchingIcon = Sprite::Glyph("sync");
    searchProgress.elapsed = &searchElapsed;
    searchProgress.hint = &searchHint;
    addressEntry.progress = &searchProgress;
    networkingPanel.SetActive(false);

    // ---- The components behind the screen
    GameObject& systems = scene.CreateGameObject("Systems");
    systems.SetActive(false);

    auto& responseManager =
        scene.CreateGameObject("ResponseManager", &systems).AddComponent<ResponseManager>();
    responseManager.responseButtonTemplate = &responseTemplate.gameObject();
    responseManager.parentTransformForInstantiation = boardContent->GetComponent<RectTransform>();
    responseManager.emptyBoardText = &emptyBoard;

    auto& patientManager = scene.CreateGameObject("PatientManager", &systems).AddComponent<PatientManager>();
    patientManager.patientSelectBtnTemplate = &patientTemplate.gameObject();
    patientManager.contentContainer = &patientList;
    patientManager.blackBackdrop = &patientBackdrop;
    patientManager.patientPanel = &patientPanel;
    patientManager.patientNameText = &patientName;
    patientManager.activeMark = &activeMark;
    for (Button* opener : {&patientHeaderButton, &patientIconButton, &patientArrowButton})
        opener->onClick.AddPersistentListener(patientManager, "TogglePatientPanel");
    // A tap beside the panel closes it again.
    patientBackdrop.AddComponent<Button>().onClick.AddPersistentListener(patientManager,
                                                                         "TogglePatientPanel");
    Text& patientLabel = *patientTemplate.gameObject().GetComponentInChildren<Text>(true);
    patientTemplate.onClick.AddPersistentListener(patientManager, "ChangeActivePatient", patientLabel);
    patientTemplate.onClick.AddPersistentListener(responseManager, "ForceUpdateButtons", patientLabel);

    auto& networkHandler = scene.CreateGameObject("NetworkHandler", &systems).AddComponent<NetworkHandler>();
    networkHandler.networkingPanel = &networkingPanel;
    networkHandler.networkImage = &statusIcon;
    networkHandler.Description = &description;
    networkHandler.blackBackdropPanel = &networkBackdrop;
    networkHandler.connected = Sprite::Glyph("link");
    networkHandler.looking = Sprite::Glyph("search");
    networkHandler.disconnected = Sprite::Glyph("link_off");
    searchProgress.status = &networkHandler;
    RemoteLinkWiring::Connect(scene.CreateGameObject("LinkEvents", &systems).AddComponent<LinkEvents>());

    // The player template: inactive, copied by the library for every client's player object.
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
    searchProgress.discovery = &discovery;
    auto& manager = network.AddComponent<CustomNetworkManager>();
    searchProgress.manager = &manager;
    addressEntry.manager = &manager;
    manager.networkDiscovery = &discovery;
    manager.playerTemplate = &player;
    manager.transportTimeoutSeconds = options.linkTimeout;
    manager.mainThreadQueue = &queue;
    manager.knownAddress = options.controllerAddress;
    if (!options.lastControllerFile.empty())
        manager.lastController.emplace(options.lastControllerFile);

    // ---- Voice: the voice holder with its chat (switched on by the holder 0.5 s after start),
    // the transmission gate and the loop-back player; the permission request and its rationale.
    GameObject& voice = scene.CreateGameObject("ServerData", &systems);
    GameObject& chatObject = scene.CreateGameObject("VoiceChat", &voice);
    chatObject.SetActive(false);
    auto& chat = chatObject.AddComponent<VoiceChat>();
    chat.network = &manager;
    chat.mainThreadQueue = &queue;
    auto& serverData = voice.AddComponent<ServerData>();
    serverData.voiceComms = &chat;
    serverData._vcBroadcaster = &voice.AddComponent<VoiceBroadcastTrigger>();
    serverData.audioSource = &voice.AddComponent<AudioSource>();
    serverData.releaseTail = options.voiceReleaseTail;
    talkHold.onHold.AddPersistentListener(serverData, "ActivateMic");
    talkHold.onRelease.AddPersistentListener(serverData, "DeactivateMic");
    // After ActivateMic, whose permission check may find a microphone that came since.
    talkHold.onHold.AddPersistentListener(talkView, "Pressed");
    talkHold.onRelease.AddPersistentListener(talkView, "Released");

    GameObject& permissions = scene.CreateGameObject("GameManager", &systems);
    permissions.AddComponent<GameManager>();
    permissions.AddComponent<MicrophoneAndroidPermissions>();
    // The microphone notice: a card on top of everything, above the talk control and clear of the
    // board, shown while the microphone cannot be used, until the operator closes it. A dark rim
    // sets the card off from the lists under it; rim and card take the taps over their area.
    GameObject& notice = build.Ui("MicrophoneNotice", &canvas, {{0.5f, 0}, {0.5f, 0}, {-470, 280}, {470, 880}});
    build.Panel(notice, Color{0, 0, 0, 0.6f});
    notice.SetTag("MicrophoneRequest");
    GameObject& card = build.Ui("Card", &notice, {{0, 0}, {1, 1}, {10, 10}, {-10, -10}});
    build.Panel(card, kRaised);
    GameObject& noticeEdge = build.Ui("Edge", &card, Band(0, 10));
    build.Panel(noticeEdge, kMutedText).raycastTarget = false;
    build.Icon("Icon", card, "mic_off", {{0, 1}, {0, 1}, {40, -140}, {130, -50}}, kMutedText);
    Text& noticeTitle = build.Label("Title", card, "", 50, TextAnchor::MiddleLeft, kText,
                                    {{0, 1}, {1, 1}, {150, -150}, {-40, -40}});
    Text& noticeMessage = build.Label("Message", card, "", 38, TextAnchor::UpperLeft, kText,
                                      {{0, 0}, {1, 1}, {40, 204}, {-40, -170}});
    Button& noticeClose = build.LabelledButton("Close", &card, {{1, 0}, {1, 0}, {-340, 40}, {-40, 184}},
                                               "Close", 44, kAccent);
    notice.SetActive(false);
    // Kept off the video in full screen.
    auto& noticeGroup = notice.AddComponent<CanvasGroup>();
    for (auto* fullScreen : scene.FindObjectsOfType<FullScreenButtonController>(true))
        fullScreen->hiddenInFullScreen.emplace_back(noticeGroup);
    auto& rationale = permissions.AddComponent<PermissionsRationaleDialog>();
    rationale.infoPanel = &notice;
    rationale.title = &noticeTitle;
    rationale.message = &noticeMessage;
    rationale.permissionText = "Orvane Talk needs the microphone so that you can speak into the simulation. "
                               "Allow it in the system's settings, then come back.";
    rationale.noMicrophoneText = "No microphone could be opened on this device. Connect one to talk into the "
                                 "simulation; responses, patients and video work without it.";
    noticeClose.onClick.AddPersistentListener(rationale, "CloseWindow");

    LegacyLinkScene::Add(scene, networkHandler, queue, Settings::Current(), &systems);

    canvas.SetActive(true);
    systems.SetActive(true);
    return canvas;
}

} // namespace orvane
