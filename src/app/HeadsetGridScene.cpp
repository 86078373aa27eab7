/*
 * Assembles the object tree of the headset grid and wires its controls. The small helpers each
 * create an object with its rectangle and, where needed, one visual component. The build first
 * checks where the area sits, then creates the grid view, its title and scroll area, a hidden tile
 * template, and last the opener on the video housing. Both buttons call operations of the grid
 * component by name. The full-screen controllers must already exist, because the opener is
 * registered with those found during the build.
 */
#include "app/HeadsetGridScene.h"

#include "liveview/FullScreenButtonController.h"
#include "liveview/HeadsetGrid.h"
#include "liveview/HeadsetHealthView.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

#include <stdexcept>

namespace orvane {
namespace {

constexpr Color kPanel{0.07f, 0.08f, 0.09f, 1};
constexpr Color kTile{0.19f, 0.22f, 0.25f, 1};
constexpr Color kText{0.93f, 0.94f, 0.95f, 1};
constexpr Color kBar{0, 0, 0, 0.55f};

constexpr float kTitleHeight = 110;
constexpr float kControlSize = 144; // 48 dp
constexpr int kColumns = 3;
constexpr float kSpacing = 12;
constexpr float kPadding = 8;
// Three to a row across the 1032-unit band, two rows in view below the title.
constexpr Vector2 kCell{330, 240};
constexpr float kNameHeight = 48;
constexpr float kHealthHeight = 52;

// A rectangle relative to its parent: `min` and `max` are anchors as shares of the parent's size,
// and the offsets are distances in units from those anchors. The defaults fill the parent. Equal
// anchors give a fixed size, so {1, 0}, {1, 0}, {-90, 4}, {-12, 48} is 78 by 44 units, measured
// from the lower right corner.
struct Place {
    Vector2 min{0, 0};
    Vector2 max{1, 1};
    Vector2 offsetMin{0, 0};
    Vector2 offsetMax{0, 0};
};

// The anchors are set before the offsets, since an offset only has a meaning relative to its
// anchor.
GameObject& Ui(Scene& scene, const char* name, GameObject& parent, const Place& place) {
    GameObject& object = scene.CreateGameObject(name, &parent);
    auto& rect = object.AddComponent<RectTransform>();
    rect.anchorMin = place.min;
    rect.anchorMax = place.max;
    rect.SetOffsetMin(place.offsetMin);
    rect.SetOffsetMax(place.offsetMax);
    return object;
}

// Taps pass through unless asked for, so a decorative panel does not keep them from the control it
// lies on.
Image& Panel(GameObject& object, Color color, bool takesTaps = false) {
    auto& image = object.AddComponent<Image>();
    image.color = color;
    image.raycastTarget = takesTaps;
    return image;
}

Text& Label(Scene& scene, const char* name, GameObject& parent, float fontSize, TextAnchor alignment,
            const Place& place, Color color = kText) {
    auto& label = Ui(scene, name, parent, place).AddComponent<Text>();
    label.fontSize = fontSize;
    label.alignment = alignment;
    label.color = color;
    label.raycastTarget = false;
    return label;
}

Image& Icon(Scene& scene, const char* name, GameObject& parent, const char* glyph, const Place& place,
            Color color = kText) {
    auto& image = Ui(scene, name, parent, place).AddComponent<Image>();
    image.sprite = Sprite::Glyph(glyph);
    image.color = color;
    image.preserveAspect = true;
    image.raycastTarget = false;
    return image;
}

// Keeps overwriting the result on the way up, so the outermost ancestor with a RectTransform wins.
// The walk starts at the parent: an object that is itself the topmost rectangle is refused.
GameObject& CanvasOf(GameObject& object) {
    GameObject* canvas = nullptr;
    for (GameObject* at = object.parent(); at; at = at->parent())
        if (at->GetComponent<RectTransform>())
            canvas = at;
    if (!canvas)
        throw std::invalid_argument("'" + object.Path() + "' is not under a canvas");
    return *canvas;
}

// The tile template: the picture under the name bar, the health row below, why in the middle.
GameObject& BuildTile(Scene& scene, GameObject& parent) {
    // Anchored at a single point, the parent's top left corner, so the template has a fixed size
    // of 330 by 240 units.
    GameObject& tile = Ui(scene, "Tile", parent, {{0, 1}, {0, 1}, {0, -kCell.y}, {kCell.x, 0}});
    Panel(tile, kTile, true);
    tile.AddComponent<Button>();
    auto& parts = tile.AddComponent<HeadsetGridTile>();
    auto& picture =
        Ui(scene, "Picture", tile, {{0, 0}, {1, 1}, {0, kHealthHeight}, {0, 0}}).AddComponent<Image>();
    picture.preserveAspect = true;
    picture.raycastTarget = false;
    parts.picture = picture;
    // Stays clear of the name bar and the health row: of the tile's 240 units, 240 - 52 - 48 = 140
    // are left for the text.
    parts.message = Label(scene, "Message", tile, 30, TextAnchor::MiddleCenter,
                          {{0, 0}, {1, 1}, {16, kHealthHeight}, {-16, -kNameHeight}});
    GameObject& nameBar = Ui(scene, "NameBar", tile, {{0, 1}, {1, 1}, {0, -kNameHeight}, {0, 0}});
    Panel(nameBar, kBar);
    parts.nameLabel =
        Label(scene, "Name", nameBar, 30, TextAnchor::MiddleLeft, {{0, 0}, {1, 1}, {14, 0}, {-14, 0}});
    // The health row is 52 units high. The dot spans 12 to 40 and the battery icon 8 to 44, so
    // both are centred on 26.
    auto& health = tile.AddComponent<HeadsetHealthView>();
    health.statusDot =
        Icon(scene, "HealthDot", tile, "fiber_manual_record", {{0, 0}, {0, 0}, {12, 12}, {40, 40}});
    health.statusText = Label(scene, "HealthStatus", tile, 26, TextAnchor::MiddleLeft,
                              {{0, 0}, {1, 0}, {48, 4}, {-12, kHealthHeight - 4}});
    health.batteryIcon =
        Icon(scene, "BatteryIcon", tile, "battery_unknown", {{1, 0}, {1, 0}, {-126, 8}, {-90, 44}});
    health.batteryText = Label(scene, "Battery", tile, 28, TextAnchor::MiddleRight,
                               {{1, 0}, {1, 0}, {-90, 4}, {-12, kHealthHeight - 4}});
    health.Show({});
    health.SetTextColor(kText);
    parts.health = health;
    return tile;
}

} // namespace

HeadsetGrid& HeadsetGridScene::Build(Scene& scene, MainThreadQueue& queue, GameObject& area,
                                     GameObject& videoHousing, MediaTimeouts timeouts) {
    // Both checks come before the first object is created, so a refused area leaves the scene as
    // it was.
    GameObject& canvas = CanvasOf(area);
    const auto* band = area.GetComponent<RectTransform>();
    // The view copies the band's anchors and offsets, which describe the same rectangle only under
    // the same parent. That is why the area must be a direct child of the canvas.
    if (!band || area.parent() != &canvas)
        throw std::invalid_argument("the grid's area '" + area.Path() + "' is not a rectangle on the canvas");

    // The grid, over the band and above the video layer; it takes every tap over its area.
    // A little wider than the band: the list's light edge would show beside it.
    GameObject& view = Ui(scene, "Headset Grid", canvas,
                          {band->anchorMin, band->anchorMax, band->offsetMin() - Vector2{4, 0},
                           band->offsetMax() + Vector2{4, 0}});
    Panel(view, kPanel, true);
    auto& grid = view.AddComponent<HeadsetGrid>(queue, timeouts);
    grid.view = view;
    grid.columns = kColumns;
    // The distance from one row's top to the next: 240 + 12 = 252 units. It has to follow the
    // layout's cell height and spacing below.
    grid.rowHeight = kCell.y + kSpacing;

    GameObject& title = Ui(scene, "Title", view, {{0, 1}, {1, 1}, {0, -kTitleHeight}, {0, 0}});
    Label(scene, "Label", title, 44, TextAnchor::MiddleLeft, {{0, 0}, {1, 1}, {24, 0}, {-kControlSize, 0}})
        .text = "<b>All headsets</b>";
    GameObject& close = Ui(scene, "Close", title,
                           {{1, 0.5f}, {1, 0.5f}, {-kControlSize, -kControlSize / 2}, {0, kControlSize / 2}});
    Icon(scene, "Glyph", close, "close", {{0.5f, 0.5f}, {0.5f, 0.5f}, {-36, -36}, {36, 36}});
    close.AddComponent<Button>().onClick.AddPersistentListener(grid, "Close");

    GameObject& area_ = Ui(scene, "Tiles", view, {{0, 0}, {1, 1}, {0, 0}, {0, -kTitleHeight}});
    GameObject& viewport = Ui(scene, "Viewport", area_, {});
    // Starts with no height at the viewport's top edge. With the pivot on that edge, height added
    // later extends downwards and the first row keeps its place.
    GameObject& content = Ui(scene, "Content", viewport, {{0, 1}, {1, 1}, {0, 0}, {0, 0}});
    content.GetComponent<RectTransform>()->pivot = {0.5f, 1};
    auto& layout = content.AddComponent<GridLayoutGroup>();
    // Three cells and two gaps take 3 * 330 + 2 * 12 = 1014 units, which leaves 18 of the band's
    // 1032 for the padding. A wider cell or another column needs this sum done again.
    layout.cellSize = kCell;
    layout.spacing = {kSpacing, kSpacing};
    layout.padding = {kPadding, kPadding, 0, kPadding};
    layout.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    layout.constraintCount = kColumns;
    auto& scroll = area_.AddComponent<ScrollRect>();
    scroll.viewport = viewport.GetComponent<RectTransform>();
    scroll.content = content.GetComponent<RectTransform>();
    scroll.horizontal = false;
    scroll.scrollSensitivity = 60; // a quarter of a row per wheel notch
    grid.content = content;

    // The template under an inactive holder that is never drawn; the copies are switched on.
    GameObject& templates = scene.CreateGameObject("Grid Templates");
    // Switched off before the tile is built, so the template is not active even while its parts
    // are being added.
    templates.SetActive(false);
    grid.tileTemplate = BuildTile(scene, templates);
    // The grid starts hidden. The opener is therefore built outside this view: as a child it would
    // be hidden along with the grid.
    view.SetActive(false);

    // The control that opens it, on the video's top right, over a dark disc so it reads on any picture.
    GameObject& opener =
        Ui(scene, "Grid", videoHousing, {{1, 1}, {1, 1}, {-kControlSize - 8, -kControlSize - 8}, {-8, -8}});
    Icon(scene, "Glyph", opener, "view_module", {{0.5f, 0.5f}, {0.5f, 0.5f}, {-40, -40}, {40, 40}});
    Panel(opener, kBar, true);
    opener.AddComponent<Button>().onClick.AddPersistentListener(grid, "Open");
    // The group sits on the opener itself, so the disc and the glyph are hidden as one. Inactive
    // controllers are searched too; when none exists yet the loop does nothing and the opener is
    // not registered for full screen.
    auto& openerGroup = opener.AddComponent<CanvasGroup>();
    for (auto* fullScreen : scene.FindObjectsOfType<FullScreenButtonController>(true))
        fullScreen->hiddenInFullScreen.emplace_back(openerGroup);
    return grid;
}

} // namespace orvane
