/*
 * Checks how buttons, toggles and dropdowns raise their events and how the two kinds of listener
 * differ. A runtime listener is a plain callable; a persistent one names a component and an
 * operation, which is looked up when the event fires. So a copy can redirect persistent targets
 * into its own subtree, while runtime listeners are left behind. Small components count or record
 * the calls, and log captures show failed lookups. No frames are run, since listeners are called
 * within the call that raises the event.
 */
#include "platform/device/Log.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/MaterialDropdown.h"
#include "platform/ui/Toggle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>

namespace orvane {
namespace {

using ::testing::ElementsAre;

// Counts "Hit" operations, as a scene-bound click target does.
class Counter : public Component {
public:
    int hits = 0;
    void Hit() { ++hits; }
    const MessageTable& Messages() const override {
        static const auto table = MessageTable::Of<Counter>({{"Hit", &Counter::Hit}});
        return table;
    }
};

TEST(ButtonTest, InstantiateRemapsPersistentListenersIntoTheCopyAndDropsRuntimeOnes) {
    Scene scene;
    auto& outside = scene.CreateGameObject("Board").AddComponent<Counter>();
    GameObject& row = scene.CreateGameObject("Row");
    auto& button = row.AddComponent<Button>();
    auto& label = scene.CreateGameObject("Label", &row).AddComponent<Counter>();
    button.onClick.AddPersistentListener(label, "Hit");
    button.onClick.AddPersistentListener(outside, "Hit");
    int runtimeCalls = 0;
    button.onClick.AddListener([&] { ++runtimeCalls; });

    Button& copy = scene.Instantiate(button);
    ASSERT_EQ(copy.gameObject().name(), "Row(Clone)");
    auto* copiedLabel = copy.gameObject().GetChild(0).GetComponent<Counter>();
    // This count covers runtime listeners only: it is 0 although the copy has both persistent
    // ones, as the hits below show.
    EXPECT_EQ(copy.onClick.listenerCount(), 0u);
    copy.Press();

    EXPECT_EQ(copiedLabel->hits, 1);
    EXPECT_EQ(label.hits, 0);
    EXPECT_EQ(outside.hits, 1); // pointed outside the copied subtree: left as it was
    EXPECT_EQ(runtimeCalls, 0);
}

// Records the names of the components it is handed, as a selector handed a button's label does.
class NameTaker : public Component {
public:
    std::vector<std::string> taken;
    // Null is recorded as a word, so a call with a vanished argument can be told from no call at
    // all.
    void Take(Component* argument) { taken.push_back(argument ? argument->gameObject().name() : "null"); }
    const MessageTable& Messages() const override {
        static const auto table = MessageTable::Of<NameTaker>({{"Take", &NameTaker::Take}});
        return table;
    }
};

TEST(ButtonTest, PersistentListenerArgumentsAreRemappedIntoTheCopyAndReadNullOnceGone) {
    Scene scene;
    auto& taker = scene.CreateGameObject("Selector").AddComponent<NameTaker>();
    auto& outsideLabel = scene.CreateGameObject("Header").AddComponent<Counter>();
    GameObject& row = scene.CreateGameObject("Row");
    auto& button = row.AddComponent<Button>();
    auto& label = scene.CreateGameObject("Label", &row).AddComponent<Counter>();
    button.onClick.AddPersistentListener(taker, "Take", label);
    button.onClick.AddPersistentListener(taker, "Take", outsideLabel);

    Button& copy = scene.Instantiate(button);
    // Renamed because the original is also called "Label" and the record holds only names.
    copy.gameObject().GetChild(0).SetName("CopiedLabel");
    copy.onClick.Invoke();
    EXPECT_THAT(taker.taken, ElementsAre("CopiedLabel", "Header"));

    taker.taken.clear();
    // Losing the argument does not cancel the call: the target is still alive, so Take runs and
    // gets null.
    scene.Destroy(copy.gameObject().GetChild(0));
    copy.onClick.Invoke();
    EXPECT_THAT(taker.taken, ElementsAre("null", "Header"));
}

TEST(ButtonTest, ListenersFindOnlyOperationsOfTheirOwnKind) {
    Scene scene;
    auto& button = scene.CreateGameObject("Button").AddComponent<Button>();
    auto& taker = scene.CreateGameObject("Taker").AddComponent<NameTaker>();
    auto& counter = scene.CreateGameObject("Counter").AddComponent<Counter>();
    button.onClick.AddPersistentListener(taker, "Take");           // needs an argument
    button.onClick.AddPersistentListener(counter, "Hit", counter); // takes none

    log::Capture capture;
    // The wrong form is noticed here and not when the listener is added. It costs one log line per
    // listener, in the order they were added, and neither operation runs.
    button.onClick.Invoke();
    EXPECT_TRUE(taker.taken.empty());
    EXPECT_EQ(counter.hits, 0);
    EXPECT_THAT(capture.Lines(log::Level::Error), ElementsAre("NameTaker on 'Taker' has no operation Take",
                                                              "Counter on 'Counter' has no operation Hit"));
}

TEST(ButtonTest, PressNeedsAnInteractableLiveButtonButInvokeFromCodeAlwaysRaises) {
    Scene scene;
    GameObject& panel = scene.CreateGameObject("Panel");
    auto& group = panel.AddComponent<CanvasGroup>();
    GameObject& object = scene.CreateGameObject("Button", &panel);
    auto& button = object.AddComponent<Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });

    EXPECT_TRUE(button.Press());
    button.interactable = false;
    EXPECT_FALSE(button.Press());
    button.interactable = true;
    // The group sits on the parent and blocks the button although the button's own switch is on
    // again.
    group.interactable = false;
    EXPECT_FALSE(button.Press());
    group.interactable = true;
    object.SetActive(false);
    EXPECT_FALSE(button.Press());
    EXPECT_EQ(clicks, 1);

    // The object is still inactive, yet the listener runs, because the checks belong to Press and
    // not to the event.
    button.onClick.Invoke();
    EXPECT_EQ(clicks, 2);
}

TEST(ButtonTest, SkipsDestroyedTargetsAndLogsAMissingOperation) {
    Scene scene;
    auto& button = scene.CreateGameObject("Button").AddComponent<Button>();
    auto& gone = scene.CreateGameObject("Gone").AddComponent<Counter>();
    auto& wrong = scene.CreateGameObject("Wrong").AddComponent<Counter>();
    auto& kept = scene.CreateGameObject("Kept").AddComponent<Counter>();
    button.onClick.AddPersistentListener(gone, "Hit");
    button.onClick.AddPersistentListener(wrong, "Miss");
    button.onClick.AddPersistentListener(kept, "Hit");
    scene.Destroy(gone.gameObject());

    log::Capture capture;
    // The destroyed target is passed over without a log line, while the missing operation on a
    // live target is logged. Neither keeps the last listener from being called.
    button.onClick.Invoke();
    EXPECT_EQ(kept.hits, 1);
    EXPECT_THAT(capture.Lines(log::Level::Error), ElementsAre("Counter on 'Wrong' has no operation Miss"));
}

TEST(ButtonTest, ListenersChangedDuringAnInvokeTakeEffectNextTime) {
    Scene scene;
    auto& button = scene.CreateGameObject("Button").AddComponent<Button>();
    std::vector<std::string> calls;
    // Declared ahead of the lambda, which needs the id that AddListener returns only later.
    // Captured by reference, it is set by the time the event fires.
    UiEvent<>::ListenerId first = 0;
    first = button.onClick.AddListener([&] {
        calls.push_back("first");
        // The lambda goes on using its captures after removing itself, so the event must keep the
        // running callable alive until it returns.
        button.onClick.RemoveListener(first);
        button.onClick.AddListener([&] { calls.push_back("added"); });
    });
    button.onClick.AddListener([&] { calls.push_back("second"); });

    // An invoke works on the listeners as they stood when it began: removing the first must not
    // skip the second, and the added one waits for the next round.
    button.onClick.Invoke();
    EXPECT_THAT(calls, ElementsAre("first", "second"));
    calls.clear();
    button.onClick.Invoke();
    EXPECT_THAT(calls, ElementsAre("second", "added"));
}

TEST(ToggleTest, RaisesItsChangeOnlyForRealChanges) {
    Scene scene;
    auto& toggle = scene.CreateGameObject("Toggle").AddComponent<Toggle>();
    auto& bound = scene.CreateGameObject("Label").AddComponent<Counter>();
    toggle.onValueChanged.AddPersistentListener(bound, "Hit");
    std::vector<bool> values;
    toggle.onValueChanged.AddListener([&](bool on) { values.push_back(on); });

    // Only the first of these three calls raises an event: the second changes nothing and the
    // third is silent. Press then flips false back to true, which gives the second event.
    toggle.SetIsOn(true);
    toggle.SetIsOn(true);
    toggle.SetIsOnWithoutNotify(false);
    EXPECT_TRUE(toggle.Press());
    toggle.interactable = false;
    EXPECT_FALSE(toggle.Press());

    EXPECT_TRUE(toggle.isOn());
    EXPECT_THAT(values, ElementsAre(true, true));
    // Hit takes no argument and still answers an event that carries a bool.
    EXPECT_EQ(bound.hits, 2);
}

TEST(MaterialDropdownTest, SelectionSetsTheValueClosesTheListAndRaisesTheIndex) {
    Scene scene;
    auto& dropdown = scene.CreateGameObject("Dropdown").AddComponent<MaterialDropdown>();
    dropdown.options = {{"Anna", {}}, {"Ben", Sprite::Glyph("person")}};
    std::vector<int> picked;
    dropdown.onItemSelected.AddListener([&](int index) { picked.push_back(index); });

    dropdown.Expand();
    dropdown.Select(1);
    EXPECT_EQ(dropdown.value(), 1);
    EXPECT_FALSE(dropdown.expanded());
    EXPECT_THAT(picked, ElementsAre(1));

    // With two options the valid indices are 0 and 1. A bad index is refused before anything
    // changes, so the value stays 1 and no event is raised.
    EXPECT_THROW(dropdown.Select(2), std::out_of_range);
    EXPECT_THROW(dropdown.SetValueWithoutNotify(-1), std::out_of_range);
    EXPECT_EQ(dropdown.value(), 1);
    EXPECT_THAT(picked, ElementsAre(1));
}

} // namespace
} // namespace orvane
