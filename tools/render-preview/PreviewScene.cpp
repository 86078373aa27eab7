/*
 * Fills a scene with one hard-coded screen under a single canvas object and returns that canvas.
 * Small helpers create a child, give it a rectangle and attach a text or glyph image; they return
 * references so the builder can override defaults such as the colour. The builder adds each
 * container before its contents and lays out the button grid once all buttons exist. The options
 * change the number of buttons, expand the dropdown or attach a dialog that draws itself in the
 * GUI pass.
 */
#include "PreviewScene.h"

#include "platform/runtime/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HoldTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/MaterialDropdown.h"
#include "platform/ui/ModalWindow.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Toggle.h"

#include <string>

namespace orvane::preview {

namespace {

constexpr Color kSurface{0.13f, 0.14f, 0.16f, 1};
constexpr Color kButton{0.16f, 0.36f, 0.42f, 1};
constexpr Color kAccent{0.31f, 0.71f, 0.67f, 1};
constexpr Color kText{0.95f, 0.95f, 0.95f, 1};

// Anchors are fractions of the parent's rectangle. Where the two agree on an axis, size is the
// extent itself; where they span the parent, size is added to the parent's extent, so a negative
// value insets.
RectTransform& Place(GameObject& object, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                     Vector2 position, Vector2 size) {
    auto& rect = object.AddComponent<RectTransform>();
    rect.anchorMin = anchorMin;
    rect.anchorMax = anchorMax;
    rect.pivot = pivot;
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return rect;
}

GameObject& Child(Scene& scene, GameObject& parent, std::string name) {
    return scene.CreateGameObject(std::move(name), &parent);
}

Text& Label(Scene& scene, GameObject& parent, std::string text, float size, TextAnchor alignment) {
    GameObject& object = Child(scene, parent, "Label");
    // Stretched and centred, so 32 and 16 units less leave margins of 16 at each side and 8 above
    // and below: a 480 × 150 button keeps 448 × 134 for text.
    Place(object, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {-32, -16});
    auto& label = object.AddComponent<Text>();
    label.text = std::move(text);
    label.fontSize = size;
    label.alignment = alignment;
    label.color = kText;
    return label;
}

Image& Icon(Scene& scene, GameObject& parent, std::string glyph, Vector2 anchor, Vector2 position,
            float size) {
    GameObject& object = Child(scene, parent, "Icon");
    Place(object, anchor, anchor, {0.5f, 0.5f}, position, {size, size});
    auto& icon = object.AddComponent<Image>();
    icon.sprite = Sprite::Glyph(std::move(glyph));
    icon.color = kText;
    return icon;
}

// A dialog drawn from the GUI pass until its button is pressed.
class PreviewDialog final : public Component {
public:
    bool open = true;

    void OnGUI() override {
        if (!open)
            return;
        ModalWindow& gui = ModalWindow::Of(scene());
        const Vector2 screen = gui.screenSize;
        // The rectangle scales with the screen: at a width of 1000 it starts at 100 and is 800
        // wide. Pressing OK makes later passes return early.
        gui.Window(7, {screen.x * 0.1f, screen.y * 0.36f, screen.x * 0.8f, screen.y * 0.26f}, "Microphone",
                   [this](ModalWindow::Content& window) {
                       window.Label("Orvane Talk needs the microphone for push-to-talk.");
                       if (window.Button("OK"))
                           open = false;
                   });
    }
};

} // namespace

GameObject& BuildPreviewScene(Scene& scene, const PreviewOptions& options) {
    const int buttonCount = options.buttonCount;
    GameObject& canvas = scene.CreateGameObject("Canvas");
    canvas.AddComponent<RectTransform>();

    GameObject& header = Child(scene, canvas, "Header");
    Place(header, {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 200});
    header.AddComponent<Image>().color = kSurface;
    Label(scene, header, "<b>Patient:</b> <color=#4DB6ACFF>Jane Doe</color> <i>(adult)</i>", 56,
          TextAnchor::MiddleLeft);
    Icon(scene, header, "link", {1, 0.5f}, {-90, 0}, 110).color = kAccent;

    GameObject& scrollArea = Child(scene, canvas, "Board");
    // The height is 1920 - 560 = 1360, centred at 960 + 60, so the board spans y 340 to 1700. The
    // grid's top padding of 20 then puts the first button at 1680, where tests look.
    Place(scrollArea, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 60}, {0, -560});
    auto& scroll = scrollArea.AddComponent<ScrollRect>();
    scroll.horizontal = false;
    scroll.scrollSensitivity = 90;
    GameObject& content = Child(scene, scrollArea, "Content");
    // A row takes 150 plus 30 spacing, and 40 covers the top and bottom padding. Rounding up gives
    // an odd last button its own row: 12 buttons need 1120 units, 13 need 1300.
    auto& contentRect =
        Place(content, {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 180.0f * ((buttonCount + 1) / 2) + 40});
    auto& grid = content.AddComponent<GridLayoutGroup>();
    // Two cells, the gap and the side padding (480 + 40 + 480 + 80) use up the canvas width of
    // 1080, so widening any of them breaks the two columns.
    grid.cellSize = {480, 150};
    grid.spacing = {40, 30};
    grid.padding = {40, 40, 20, 20};
    scroll.content = contentRect;

    for (int i = 0; i < buttonCount; ++i) {
        GameObject& button = Child(scene, content, "Response " + std::to_string(i + 1));
        Place(button, {0, 1}, {0, 1}, {0.5f, 0.5f}, {}, {480, 150});
        button.AddComponent<Image>().color = kButton;
        button.AddComponent<Button>();
        Label(scene, button, i == 0 ? "I have a <b>headache</b>" : "Response number " + std::to_string(i + 1),
              44, TextAnchor::MiddleCenter);
    }
    // The loop gives all buttons the same position, so this must follow it to spread them into
    // cells.
    grid.Layout();

    GameObject& dropdownObject = Child(scene, canvas, "Patient picker");
    Place(dropdownObject, {0, 0}, {0, 0}, {0, 0}, {40, 330}, {560, 130});
    dropdownObject.AddComponent<Image>().color = kSurface;
    auto& dropdown = dropdownObject.AddComponent<MaterialDropdown>();
    // Filled before Expand, so a list opened at once has its entries.
    dropdown.options = {{"Jane Doe", {}}, {"John Roe", {}}, {"Alex Poe", {}}};
    if (options.dropdownOpen)
        dropdown.Expand();

    GameObject& toggleObject = Child(scene, canvas, "Mute");
    Place(toggleObject, {1, 0}, {1, 0}, {1, 0}, {-40, 330}, {400, 130});
    toggleObject.AddComponent<Image>().color = kSurface;
    toggleObject.AddComponent<Toggle>().SetIsOnWithoutNotify(true);
    Icon(scene, toggleObject, "volume_off", {0, 0.5f}, {70, 0}, 80);
    Label(scene, toggleObject, "Muted", 44, TextAnchor::MiddleRight);

    GameObject& talk = Child(scene, canvas, "Talk");
    Place(talk, {0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 170}, {240, 240});
    auto& disc = talk.AddComponent<Image>();
    disc.color = kAccent;
    talk.AddComponent<HoldTrigger>();
    Icon(scene, talk, "mic", {0.5f, 0.5f}, {}, 140).color = {0.05f, 0.05f, 0.05f, 1};

    GameObject& version = Child(scene, canvas, "Version");
    Place(version, {1, 0}, {1, 0}, {1, 0}, {-20, 10}, {300, 50});
    auto& versionLabel = version.AddComponent<Text>();
    versionLabel.text = "Beta ver. 0.1.0";
    versionLabel.fontSize = 28;
    versionLabel.alignment = TextAnchor::LowerRight;
    versionLabel.color = {0.6f, 0.6f, 0.6f, 1};

    if (options.dialog)
        canvas.AddComponent<PreviewDialog>();
    Toast::Show(scene, "Response sent for Jane Doe", 30);
    return canvas;
}

} // namespace orvane::preview
