/*
 * Feeds names and addresses to the headset list and checks what comes of them: records, cloned
 * buttons, content height, the error panel, log lines and the headset a press loads. UpdateList
 * makes records and buttons at once, while click handlers, the error panel and the D key wait for
 * a frame, so the tests run world.Frame() before they rely on those. A press writes the static
 * state in SideLoadController and moves the highlight through the manager. That state outlives
 * lists and scenes, which is why SetUp resets it first.
 */
#include "liveview/HololenseManager.h"

#include "liveview/HololenseButtonBehaviour.h"
#include "liveview/SideLoadController.h"
#include "platform/device/Log.h"
#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toast.h"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using ::testing::ElementsAre;
using StringArray = HololenseManager::StringArray;

// Colours are compared as whole 8-bit channels, since float channels may differ in their last
// bits. The stream operator lets a failed comparison print the numbers.
struct Rgba8 {
    long r, g, b, a;
    friend bool operator==(const Rgba8&, const Rgba8&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Rgba8& c) {
        return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
    }
};

// Rounds instead of truncating: a channel stored as 54/255 may come back as slightly less than 54,
// which truncation would turn into 53.
Rgba8 ToRgba8(Color color) {
    return {std::lround(color.r * 255), std::lround(color.g * 255), std::lround(color.b * 255),
            std::lround(color.a * 255)};
}

// kBlack is the label colour of an unselected button, kOffWhite that of the selected one.
constexpr Rgba8 kBlack{54, 58, 59, 255};
constexpr Rgba8 kOffWhite{221, 228, 223, 255};

// A headset list as a scene builder makes it: the list container carries the manager and is the
// scroll content; the error panel sits beside it; the button template waits under an inactive root.
class HeadsetListTest : public ::testing::Test {
protected:
    void SetUp() override {
        SideLoadController::ResetSideLoadContents();
        GameObject& canvas = scene.CreateGameObject("Canvas");
        canvas.AddComponent<RectTransform>().sizeDelta = {800, 600};
        list = &scene.CreateGameObject("List", &canvas);
        content = &list->AddComponent<RectTransform>();
        // Both vertical anchors are 1, so the content's height is sizeDelta.y alone and not a
        // share of the canvas's 600. That makes ContentHeight read exactly what the manager sets.
        content->anchorMin = {0, 1};
        content->anchorMax = {1, 1};
        content->sizeDelta = {-40, 0};
        errorPanel = &scene.CreateGameObject("No headsets", &canvas);

        GameObject& templates = scene.CreateGameObject("Templates");
        templates.SetActive(false);
        GameObject& button = scene.CreateGameObject("Headset Button", &templates);
        button.AddComponent<Button>();
        auto& behaviour = button.AddComponent<HololenseButtonBehaviour>();
        scene.CreateGameObject("Label", &button).AddComponent<Text>();
        GameObject& indicator = scene.CreateGameObject("Pressed", &button);
        indicator.SetActive(false);
        behaviour.pressedIndicator = indicator;

        // The manager sits on the list object itself, so switching the list off also stops the
        // manager's work per frame.
        manager = &list->AddComponent<HololenseManager>();
        manager->InstantiateThisObject = button;
        manager->ErrorMessagePanel = *errorPanel;
        manager->scrollRectContents = *list;
    }

    HololenseButtonBehaviour& Entry(size_t i) const {
        return *manager->hololensButtons().at(i)->GetComponent<HololenseButtonBehaviour>();
    }
    // Fires the click event directly, without a pointer. A frame must have run since the list was
    // built, or no handler is registered yet.
    void Press(size_t i) const { manager->hololensButtons().at(i)->GetComponent<Button>()->onClick.Invoke(); }
    Rgba8 LabelColour(size_t i) const { return ToRgba8(Entry(i).label().color); }
    bool IndicatorShown(size_t i) const { return Entry(i).pressedIndicator->activeSelf(); }
    float ContentHeight() const { return content->rect().height; }

    // Three headsets, with the buttons' click handlers registered.
    void ListThree() {
        manager->UpdateList({"Alpha", "Bravo", "Charlie"}, {"10.0.0.1", "10.0.0.2", "10.0.0.3"});
        world.Frame();
    }

    log::Capture quiet; // keeps the list's debug lines off the console
    testing::ManualWorld world;
    Scene& scene = world.scene;
    GameObject* list = nullptr;
    RectTransform* content = nullptr;
    GameObject* errorPanel = nullptr;
    HololenseManager* manager = nullptr;
};

TEST_F(HeadsetListTest, BuildsOneRecordAndOneButtonPerHeadsetInOrder) {
    // A second capture that starts after SetUp, so the exact match at the end sees only what
    // ListThree logs.
    log::Capture capture;
    ListThree();

    ASSERT_EQ(manager->data().size(), 3u);
    ASSERT_EQ(manager->hololensButtons().size(), 3u);
    ASSERT_EQ(list->childCount(), 3u);
    const char* names[] = {"Alpha", "Bravo", "Charlie"};
    const char* addresses[] = {"10.0.0.1", "10.0.0.2", "10.0.0.3"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const HololensMetaData& record = manager->data()[i];
        EXPECT_EQ(record.deviceName, names[i]);
        EXPECT_EQ(record.deviceIp, addresses[i]);
        EXPECT_EQ(record.deviceIndex, static_cast<int32_t>(i));
        // Compares object identity: the manager's vector and the children in the scene must hold
        // the same buttons in the same order.
        EXPECT_EQ(manager->hololensButtons()[i].get(), &list->GetChild(i));
        EXPECT_EQ(list->GetChild(i).name(), "Headset Button(Clone)");
        EXPECT_EQ(Entry(i).label().text, names[i]);
        EXPECT_EQ(Entry(i).myName, names[i]);
        EXPECT_EQ(Entry(i).myIP, addresses[i]);
        EXPECT_EQ(Entry(i).myIndex, static_cast<int32_t>(i));
        EXPECT_FALSE(IndicatorShown(i));
    }
    // Each row takes 226 units, so three rows give 678; two rows give 452 in the next test.
    EXPECT_EQ(ContentHeight(), 678);
    EXPECT_EQ(content->sizeDelta.x, -40); // only the height changes
    EXPECT_EQ(manager->deviceNames, (StringArray{"Alpha", "Bravo", "Charlie"}));
    EXPECT_THAT(capture.Lines(log::Level::Debug), ElementsAre("Updating list..."));
}

TEST_F(HeadsetListTest, ANewListReplacesTheOldButtonsEntirely) {
    ListThree();
    // A Ref turns false once its object is destroyed, so the old button can be asked about after
    // the list is replaced.
    const Ref<GameObject> oldFirst = manager->hololensButtons()[0];

    manager->UpdateList({"Delta", "Echo"}, {"10.0.0.4", "10.0.0.5"});
    EXPECT_FALSE(oldFirst);
    EXPECT_EQ(list->childCount(), 2u); // the old rows are gone at once, not at the end of the frame
    EXPECT_EQ(ContentHeight(), 452);
    world.Frame();
    ASSERT_EQ(manager->hololensButtons().size(), 2u);
    EXPECT_EQ(Entry(0).label().text, "Delta");
    EXPECT_EQ(Entry(1).myIndex, 1);
    EXPECT_EQ(manager->data()[1].deviceName, "Echo");
}

TEST_F(HeadsetListTest, EmptyListsLeaveNoRowsAndShowTheErrorPanel) {
    world.Frame();
    EXPECT_TRUE(errorPanel->activeSelf()); // nothing has arrived yet

    ListThree();
    EXPECT_FALSE(errorPanel->activeSelf());

    // An empty update clears the records too, unlike RemoveDevice, and so brings the error panel
    // back.
    manager->UpdateList({}, {});
    world.Frame();
    EXPECT_TRUE(manager->data().empty());
    EXPECT_TRUE(manager->hololensButtons().empty());
    EXPECT_EQ(list->childCount(), 0u);
    EXPECT_EQ(ContentHeight(), 0);
    EXPECT_TRUE(errorPanel->activeSelf());
}

TEST_F(HeadsetListTest, TheErrorPanelKeepsItsStateWhileTheListIsHidden) {
    world.Frame();
    list->SetActive(false);
    // UpdateList works on a hidden list, but the panel is only switched in the manager's frame, so
    // it stays as it was until the list is shown again.
    manager->UpdateList({"Alpha"}, {"10.0.0.1"});
    world.Frame();
    EXPECT_TRUE(errorPanel->activeSelf());
    list->SetActive(true);
    world.Frame();
    EXPECT_FALSE(errorPanel->activeSelf());
}

TEST_F(HeadsetListTest, RemoveDeviceDropsTheButtonsAndKeepsTheRecords) {
    ListThree();
    // Starts after ListThree, so the line logged by UpdateList does not count and RemoveDevice's
    // own line must be the only one.
    log::Capture capture;
    manager->RemoveDevice();
    world.Frame();

    EXPECT_EQ(list->childCount(), 0u);
    EXPECT_TRUE(manager->hololensButtons().empty());
    EXPECT_EQ(manager->data().size(), 3u);
    EXPECT_EQ(manager->deviceIPs.size(), 3u);
    EXPECT_FALSE(errorPanel->activeSelf()); // the names are still there
    EXPECT_THAT(capture.Lines(log::Level::Debug), ElementsAre("removing devices"));
}

// RemoveDevice leaves the content as tall as the rows it took away; the D key sizes it to the rows
// there are, in the frame after the key went down, and only while the list is shown.
TEST_F(HeadsetListTest, TheDKeyResizesTheListToItsRows) {
    ListThree();
    manager->RemoveDevice();
    world.Frame();
    // The rest of the test needs a height that no longer fits the rows; if RemoveDevice resized
    // the content itself, the key would have nothing to show.
    ASSERT_EQ(ContentHeight(), 678);

    list->SetActive(false);
    // The press falls in a frame in which the list is hidden. The frame after the list comes back
    // must not see it any more, so a key press cannot be saved up.
    Keyboard::Of(scene).Press('d');
    world.Frame();
    list->SetActive(true);
    world.Frame();
    EXPECT_EQ(ContentHeight(), 678) << "a hidden list answered the key, or the press lasted a frame more";

    Keyboard::Of(scene).Press('f');
    world.Frame();
    EXPECT_EQ(ContentHeight(), 678) << "another key resized the list";

    Keyboard::Of(scene).Press('d');
    world.Frame();
    // No rows are left, so the fitted height is 0 rows of 226.
    EXPECT_EQ(ContentHeight(), 0);
}

TEST_F(HeadsetListTest, UnevenOrAbsentEntriesStillGiveOneRowPerName) {
    struct Case {
        const char* what;
        StringArray names;
        StringArray addresses;
        std::vector<std::pair<std::string, std::string>> records;
        // One warning for each name that has no address: three names with one address give 2. An
        // absent name becomes an empty one without a warning, and surplus addresses are dropped
        // silently.
        size_t warnings;
    };
    const Case cases[] = {
        {"fewer addresses", {"A", "B", "C"}, {"10.0.0.1"}, {{"A", "10.0.0.1"}, {"B", ""}, {"C", ""}}, 2},
        {"more addresses", {"A"}, {"10.0.0.1", "10.0.0.2"}, {{"A", "10.0.0.1"}}, 0},
        {"absent entries", {std::nullopt, "B"}, {"10.0.0.1", std::nullopt}, {{"", "10.0.0.1"}, {"B", ""}}, 1},
        {"duplicates", {"A", "A"}, {"10.0.0.1", "10.0.0.1"}, {{"A", "10.0.0.1"}, {"A", "10.0.0.1"}}, 0},
        {"no names", {}, {"10.0.0.1"}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture per case keeps the warnings of earlier cases out of the count.
        log::Capture capture;
        // The cases share one manager, so each call also has to replace the rows of the case
        // before. Records and buttons are there on return, without a frame.
        manager->UpdateList(c.names, c.addresses);
        ASSERT_EQ(manager->data().size(), c.records.size());
        ASSERT_EQ(manager->hololensButtons().size(), c.records.size());
        for (size_t i = 0; i < c.records.size(); ++i) {
            EXPECT_EQ(manager->data()[i].deviceName, c.records[i].first);
            EXPECT_EQ(manager->data()[i].deviceIp, c.records[i].second);
            EXPECT_EQ(manager->data()[i].deviceIndex, static_cast<int32_t>(i));
            EXPECT_EQ(Entry(i).myIP, c.records[i].second);
        }
        EXPECT_EQ(capture.Count(log::Level::Warning), c.warnings);
    }
}

TEST_F(HeadsetListTest, PressingAButtonLoadsItsHeadsetAndMovesTheHighlight) {
    ListThree();
    Press(0);
    EXPECT_EQ(LabelColour(0), kOffWhite);
    EXPECT_TRUE(IndicatorShown(0));
    EXPECT_TRUE(Entry(0).isSelected);

    // Button 0 is selected at this point, so this press has to clear it as well as light up button
    // 2.
    Press(2);
    EXPECT_EQ(LabelColour(0), kBlack);
    EXPECT_FALSE(IndicatorShown(0));
    EXPECT_FALSE(Entry(0).isSelected);
    EXPECT_EQ(LabelColour(2), kOffWhite);
    EXPECT_TRUE(IndicatorShown(2));
    EXPECT_EQ(LabelColour(1), kBlack); // the untouched one is set to unselected too
    EXPECT_TRUE(SideLoadController::isSideLoaded);
    EXPECT_EQ(SideLoadController::deviceName, "Charlie");
    EXPECT_EQ(SideLoadController::deviceIp, "10.0.0.3");
    EXPECT_EQ(SideLoadController::deviceIndex, 2);
    // The toast is only for an address that is already loaded; switching to another headset stays
    // silent.
    EXPECT_EQ(Toast::Of(scene).queuedCount(), 0u);
}

TEST_F(HeadsetListTest, PressingTheLoadedHeadsetAgainSaysItIsAlreadySelected) {
    manager->UpdateList({"Alpha", "Alpha again"}, {"10.0.0.1", "10.0.0.1"});
    world.Frame();
    Press(0);
    EXPECT_EQ(Toast::Of(scene).queuedCount(), 0u);

    Press(1); // another button, same address
    // Stops the test when there is no toast, because the next line dereferences it.
    ASSERT_NE(Toast::Of(scene).Current(), nullptr);
    EXPECT_EQ(Toast::Of(scene).Current()->text, "Alpha again is already selected");
    // The press still takes effect although the address is unchanged: index and highlight move to
    // the pressed button, and the toast names that button.
    EXPECT_EQ(SideLoadController::deviceIndex, 1);
    EXPECT_EQ(LabelColour(1), kOffWhite);
    EXPECT_TRUE(IndicatorShown(1));
}

TEST_F(HeadsetListTest, TheLoadedHeadsetOutlivesNewListsAndRemoval) {
    ListThree();
    Press(1);
    manager->UpdateList({"Delta"}, {"10.0.0.4"});
    manager->RemoveDevice();
    // Listing, removing and listing again goes through both ways of dropping buttons; neither may
    // touch what is loaded.
    manager->UpdateList({"Delta"}, {"10.0.0.4"});
    world.Frame();

    EXPECT_TRUE(SideLoadController::isSideLoaded);
    EXPECT_EQ(SideLoadController::deviceIp, "10.0.0.2");
    // The index still refers to the list in which the press happened. The list now has a single
    // row, so it must not be used to look up a current button.
    EXPECT_EQ(SideLoadController::deviceIndex, 1);
    EXPECT_FALSE(Entry(0).isSelected);
    EXPECT_FALSE(IndicatorShown(0));
}

TEST_F(HeadsetListTest, ASecondManagerRemovesItselfAndTheFirstStaysTheInstance) {
    EXPECT_EQ(HololenseManager::Instance(), manager);
    GameObject& other = scene.CreateGameObject("Other list");
    other.AddComponent<HololenseManager>();
    // No frame has run since AddComponent: the second manager takes its whole object away at once,
    // not just its component.
    EXPECT_TRUE(other.destroyed());
    EXPECT_EQ(HololenseManager::Instance(), manager);

    scene.Destroy(*list);
    // The instance is given up along with its object, so a manager created later can take its
    // place.
    EXPECT_EQ(HololenseManager::Instance(), nullptr);
}

TEST_F(HeadsetListTest, WithoutAManagerAPressHighlightsOnlyItsOwnButton) {
    ListThree();
    Press(0);
    // The buttons move to a parent of their own, or they would be destroyed together with the list
    // below.
    GameObject& rows = scene.CreateGameObject("Rows");
    for (size_t i = 0; i < 2; ++i)
        manager->hololensButtons()[i]->SetParent(&rows);
    scene.Destroy(*list);
    ASSERT_EQ(HololenseManager::Instance(), nullptr);

    auto buttons = rows.Children();
    buttons[1]->GetComponent<Button>()->onClick.Invoke();
    EXPECT_TRUE(buttons[1]->GetComponent<HololenseButtonBehaviour>()->isSelected);
    // Clearing the other buttons is the manager's work. With no manager, button 0 keeps its
    // highlight, while the press on button 1 still loads its headset.
    EXPECT_TRUE(buttons[0]->GetComponent<HololenseButtonBehaviour>()->isSelected);
    EXPECT_EQ(SideLoadController::deviceIndex, 1);
}

} // namespace
} // namespace orvane
