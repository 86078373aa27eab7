/*
 * Steps a scene by hand on a manual clock and compares what its components recorded with the order
 * and timing a frame must keep. Small components declared beside the tests either write into
 * containers that belong to the test or change the scene from inside a callback, so that walks
 * over objects are disturbed while they run. Many changes act in two stages: a destroyed object is
 * absent at once but is freed when the frame ends, so tests look both before and after the next
 * Frame. The queue and binding tests use no scene: real threads post, and the test thread drains.
 */
#include "RuntimeTestSupport.h"
#include "platform/device/Log.h"
#include "platform/runtime/MainThreadBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <thread>

namespace orvane {
namespace {

using orvane::testing::ManualWorld;
using orvane::testing::Recorder;
using ::testing::ElementsAre;

TEST(SceneTest, FirstFrameRunsCallbacksInFrameOrder) {
    std::vector<std::string> journal;
    ManualWorld world;
    world.scene.CreateGameObject("a").AddComponent<Recorder>(journal, "a");
    // Awake and OnEnable run inside AddComponent, before any frame; Start is held back until the
    // first frame.
    EXPECT_THAT(journal, ElementsAre("a.Awake", "a.OnEnable"));

    journal.clear();
    world.Frame();     // time 0: no fixed step yet
    world.Frame(0.02); // one fixed step
    // The first four entries are the frame at time 0, the other four the frame at 0.02 s. There
    // the fixed step comes before Update, and Start is not repeated.
    EXPECT_THAT(journal, ElementsAre("a.Start", "a.Update", "a.LateUpdate", "a.OnGUI", "a.FixedUpdate",
                                     "a.Update", "a.LateUpdate", "a.OnGUI"));
}

TEST(SceneTest, ObjectCreatedInactiveAwakesOnFirstActivation) {
    std::vector<std::string> journal;
    ManualWorld world;
    GameObject& parent = world.scene.CreateGameObject("parent");
    parent.SetActive(false);
    GameObject& child = world.scene.CreateGameObject("child", &parent);
    // The child itself is active, but its parent is off, so adding the component does not wake it
    // and the frame below passes it by.
    child.AddComponent<Recorder>(journal, "c");
    world.Frame();
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());

    parent.SetActive(true);
    // This is the second frame, 0.02 s after the first, so a fixed step is due in it. Start must
    // still come before that step.
    world.Frame();
    parent.SetActive(false);
    EXPECT_THAT(journal, ElementsAre("c.Awake", "c.OnEnable", "c.Start", "c.FixedUpdate", "c.Update",
                                     "c.LateUpdate", "c.OnGUI", "c.OnDisable"));
}

TEST(SceneTest, DisabledComponentIsAwakeButNotEnabledOrStarted) {
    std::vector<std::string> journal;
    ManualWorld world;
    GameObject& object = world.scene.CreateGameObject("a");
    object.SetActive(false);
    auto& recorder = object.AddComponent<Recorder>(journal, "a");
    // Disabled before the object is first switched on, so activation brings Awake but holds back
    // OnEnable, and with it Start and the frame callbacks.
    recorder.SetEnabled(false);
    object.SetActive(true);
    world.Frame();
    EXPECT_THAT(journal, ElementsAre("a.Awake"));
    // Enabling later picks up where activation left off: OnEnable at once, Start in the next
    // frame, and no second Awake.
    recorder.SetEnabled(true);
    world.Frame();
    EXPECT_THAT(journal, ElementsAre("a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update",
                                     "a.LateUpdate", "a.OnGUI"));
}

// Tells the freeing of a component apart from its OnDestroy call. The destructor writes through
// the pointer, so the flag has to outlive the component; in the test below the frame after Destroy
// frees it while the flag still exists.
struct Lifetime : Component {
    explicit Lifetime(bool& freedFlag) : freed(&freedFlag) {}
    ~Lifetime() override { *freed = true; }
    bool* freed;
};

TEST(SceneTest, DestroyMakesAnObjectAbsentAtOnceAndFreesItAtTheEndOfTheFrame) {
    std::vector<std::string> journal;
    ManualWorld world;
    bool freed = false;
    GameObject& list = world.scene.CreateGameObject("list");
    GameObject& item = world.scene.CreateGameObject("item", &list);
    item.SetTag("Item");
    item.AddComponent<Recorder>(journal, "item");
    item.AddComponent<Lifetime>(freed);
    Ref<GameObject> ref = &item;
    world.Frame();
    journal.clear();

    world.scene.Destroy(item);
    // The reference reads as null although the object's memory is still there, as the unset flag
    // shows further down. Lookups and the parent's child count leave the object out just as early.
    EXPECT_FALSE(ref);
    EXPECT_EQ(list.childCount(), 0u);
    EXPECT_EQ(world.scene.FindWithTag("Item"), nullptr);
    EXPECT_EQ(world.scene.Find("item"), nullptr);
    EXPECT_THAT(journal, ElementsAre("item.OnDisable", "item.OnDestroy"));
    EXPECT_FALSE(freed);

    // The plain reference may still be used here because no frame has ended since the first
    // Destroy. After the Frame below it would dangle.
    world.scene.Destroy(item); // a second destroy is a no-op
    world.Frame();
    EXPECT_TRUE(freed);
    EXPECT_THAT(journal, ElementsAre("item.OnDisable", "item.OnDestroy"));
}

// Destroys every sibling after itself during Update: the walk must neither crash nor update them.
struct SiblingDestroyer : Component {
    void Update() override {
        // Destroy lowers the child count at once, so the children change while this loop, and the
        // frame's own round of Update calls, are still going through them.
        for (GameObject* sibling : gameObject().parent()->Children())
            if (sibling != &gameObject())
                scene().Destroy(*sibling);
    }
};

TEST(SceneTest, DestroyingDuringAWalkDoesNotDisturbIt) {
    std::vector<std::string> journal;
    ManualWorld world;
    GameObject& parent = world.scene.CreateGameObject("parent");
    world.scene.CreateGameObject("first", &parent).AddComponent<SiblingDestroyer>();
    for (const char* name : {"second", "third"})
        world.scene.CreateGameObject(name, &parent).AddComponent<Recorder>(journal, name);
    // Start has run for both recorders before the first Update of the frame. "first" was created
    // before them, so its Update destroys them before theirs comes: the journal goes from Start
    // straight to OnDisable.
    world.Frame();
    EXPECT_EQ(parent.childCount(), 1u);
    EXPECT_THAT(journal, ElementsAre("second.Awake", "second.OnEnable", "third.Awake", "third.OnEnable",
                                     "second.Start", "third.Start", "second.OnDisable", "second.OnDestroy",
                                     "third.OnDisable", "third.OnDestroy"));
    // Runs the loop once more after the frame that destroyed the siblings is over; the destroyer
    // now finds only itself under the parent.
    world.Frame();
}

// Reads the children through childCount and GetChild, not through Children(), so a removed child
// that still took up an index would show as a wrong or missing name.
std::vector<std::string> ChildNames(const GameObject& parent) {
    std::vector<std::string> names;
    for (size_t i = 0; i < parent.childCount(); ++i)
        names.push_back(parent.GetChild(i).name());
    return names;
}

TEST(SceneTest, ChildOrderAndIndicesHoldWhileRemovedChildrenAwaitTheFrameEnd) {
    ManualWorld world;
    Scene& scene = world.scene;
    GameObject& list = scene.CreateGameObject("list");
    GameObject& other = scene.CreateGameObject("other");
    std::vector<GameObject*> items;
    for (const char* name : {"c0", "c1", "c2", "c3", "c4", "c5"})
        items.push_back(&scene.CreateGameObject(name, &list));

    // No frame runs until near the end of the test, so removed children pile up. With c1 and c3
    // gone the list reads c0, c2, c4, c5, which puts c4 at index 2.
    scene.Destroy(*items[1]);
    scene.Destroy(*items[3]);
    EXPECT_EQ(list.childCount(), 4u);
    EXPECT_EQ(items[4]->SiblingIndex(), 2u);
    // Three kinds of change follow on one list: a removal at the front, a move to another parent
    // and an addition at the end. They leave c4, c5, c6, so c5 stands at index 1.
    scene.Destroy(*items[0]);
    items[2]->SetParent(&other);
    scene.CreateGameObject("c6", &list);
    EXPECT_THAT(ChildNames(list), ElementsAre("c4", "c5", "c6"));
    EXPECT_EQ(items[5]->SiblingIndex(), 1u);
    EXPECT_THAT(ChildNames(other), ElementsAre("c2"));
    EXPECT_EQ(scene.Find("list/c5"), items[5]);
    // Removed just before the copy is made: the clone must take over c5 and c6 but not the child
    // that waits to be freed.
    scene.Destroy(*items[4]);
    const GameObject& copy = scene.Instantiate(list);
    EXPECT_THAT(ChildNames(copy), ElementsAre("c5", "c6"));
    // Roots follow the same rule as children. Of list, other and the copy two remain, and the copy
    // moves up from index 2 to 1 before any frame ends.
    scene.Destroy(other);
    EXPECT_EQ(scene.rootCount(), 2u);
    EXPECT_EQ(copy.SiblingIndex(), 1u);
    EXPECT_EQ(scene.Roots().back(), &copy);

    // The frame end frees what was removed. Names and indices must read the same before and after
    // it, apart from c5, which already moved to 0 when c4 went.
    world.Frame();
    EXPECT_THAT(ChildNames(list), ElementsAre("c5", "c6"));
    EXPECT_EQ(items[5]->SiblingIndex(), 0u);
    EXPECT_EQ(copy.SiblingIndex(), 1u);
}

// On its first activation, notes where it stands among its siblings and destroys the next one.
struct PlaceNoter : Component {
    explicit PlaceNoter(std::vector<std::string>& notes) : _notes(&notes) {}
    // Runs from inside the parent's SetActive, while that call is still going through the
    // children. The note is taken before the Destroy below, so it shows the indices as this child
    // found them: name@index/count, then the name of the first child.
    void OnEnable() override {
        const GameObject& self = gameObject();
        const GameObject& parent = *self.parent();
        _notes->push_back(self.name() + "@" + std::to_string(self.SiblingIndex()) + "/" +
                          std::to_string(parent.childCount()) + " first " + parent.GetChild(0).name());
        // The last child has no next one, and GetChild must not be asked for an index at or past
        // childCount.
        if (self.SiblingIndex() + 1 < parent.childCount())
            scene().Destroy(parent.GetChild(self.SiblingIndex() + 1));
    }
    std::vector<std::string>* _notes;
};

TEST(SceneTest, IndicesStayRightWhenAskedDuringAWalkOverTheChildren) {
    std::vector<std::string> notes;
    ManualWorld world;
    GameObject& list = world.scene.CreateGameObject("list");
    // Switched off before the children are added; otherwise OnEnable would run inside
    // AddComponent, one child at a time, and there would be no walk to test.
    list.SetActive(false);
    std::vector<GameObject*> items;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        items.push_back(&world.scene.CreateGameObject(name, &list));
        items.back()->AddComponent<PlaceNoter>(notes);
    }
    world.scene.Destroy(*items[0]); // a hole before the walk begins

    list.SetActive(true); // walks the children; each destroys the next one
    // With a gone, four remain: b notes 0/4 and destroys c. Then b, d, e remain: d notes 1/3 and
    // destroys e. Neither c nor e is enabled, so they leave no note.
    EXPECT_THAT(notes, ElementsAre("b@0/4 first b", "d@1/3 first b"));
    EXPECT_THAT(ChildNames(list), ElementsAre("b", "d"));
    world.Frame();
    EXPECT_THAT(ChildNames(list), ElementsAre("b", "d"));
}

struct Pointer : Component {
    Ref<GameObject> target;
    Ref<Pointer> peer;
    // Hands both references to the visitor, which lets Instantiate redirect those that point into
    // the cloned tree.
    void VisitReferences(ReferenceVisitor& visit) override {
        visit(target);
        visit(peer);
    }
};

TEST(SceneTest, InstantiateNamesTheCopyAndRemapsReferencesIntoIt) {
    ManualWorld world;
    GameObject& outside = world.scene.CreateGameObject("outside");
    GameObject& original = world.scene.CreateGameObject("Button");
    original.SetTag("Template");
    GameObject& label = world.scene.CreateGameObject("Label", &original);
    auto& pointer = original.AddComponent<Pointer>();
    auto& labelPointer = label.AddComponent<Pointer>();
    pointer.target = &label;
    pointer.peer = &labelPointer;
    labelPointer.target = &outside;

    // Cloning a component clones its whole object with the children and returns the matching
    // component of the clone. The second argument becomes the parent of the copy.
    auto& copy = world.scene.Instantiate(pointer, &outside);
    EXPECT_EQ(copy.gameObject().name(), "Button(Clone)");
    EXPECT_EQ(copy.gameObject().tag(), "Template");
    EXPECT_EQ(copy.gameObject().parent(), &outside);
    ASSERT_EQ(copy.gameObject().childCount(), 1u);
    // Only the top object of the copy gets "(Clone)" added to its name; objects below it keep
    // theirs, so paths under the copy still work.
    GameObject& copiedLabel = copy.gameObject().GetChild(0);
    EXPECT_EQ(copiedLabel.name(), "Label");
    EXPECT_EQ(copy.target.get(), &copiedLabel);
    EXPECT_EQ(copy.peer.get(), copiedLabel.GetComponent<Pointer>());
    EXPECT_EQ(copiedLabel.GetComponent<Pointer>()->target.get(), &outside); // outside the copy: kept
    EXPECT_EQ(pointer.target.get(), &label);                                // original untouched
}

TEST(SceneTest, InstantiatingAComponentSkipsComponentsDestroyedThisFrame) {
    ManualWorld world;
    GameObject& original = world.scene.CreateGameObject("Button");
    // The doomed component has the same type as the kept one and stands before it. If the copy
    // were looked up by a position that still counted it, the wrong component or none would come
    // back.
    auto& doomed = original.AddComponent<Pointer>();
    auto& kept = original.AddComponent<Pointer>();
    kept.target = &original;
    world.scene.Destroy(doomed);
    auto& copy = world.scene.Instantiate(kept);
    EXPECT_EQ(copy.gameObject().components().size(), 1u);
    // Only the kept component had a target, so this also shows that the returned component is the
    // copy of that one.
    EXPECT_EQ(copy.target.get(), &copy.gameObject());
}

TEST(SceneTest, FindsSeeActiveObjectsInSceneOrder) {
    ManualWorld world;
    GameObject& a = world.scene.CreateGameObject("a");
    GameObject& a1 = world.scene.CreateGameObject("a1", &a);
    GameObject& b = world.scene.CreateGameObject("b");
    GameObject& hidden = world.scene.CreateGameObject("hidden", &b);
    // Components and tags are given in an order unlike the scene's, b first. The results a, a1, b
    // can then only come from walking the scene, a parent before its children and those before the
    // next root.
    for (GameObject* object : {&b, &a1, &a, &hidden}) {
        object->AddComponent<Pointer>();
        object->SetTag("Network");
    }
    hidden.SetActive(false);

    std::vector<std::string> order;
    for (Pointer* found : world.scene.FindObjectsOfType<Pointer>())
        order.push_back(found->gameObject().name());
    EXPECT_THAT(order, ElementsAre("a", "a1", "b"));
    // The argument true takes in inactive objects, which adds "hidden" to the three found above.
    EXPECT_EQ(world.scene.FindObjectsOfType<Pointer>(true).size(), 4u);
    EXPECT_EQ(world.scene.FindWithTag("Network"), &a);
    EXPECT_EQ(world.scene.FindGameObjectsWithTag("Network").size(), 3u);
    // A bare name also finds an object below the roots; a path with a slash names the parent as
    // well.
    EXPECT_EQ(world.scene.Find("a1"), &a1);
    EXPECT_EQ(world.scene.Find("b/hidden"), nullptr);
    EXPECT_EQ(world.scene.FindIncludingInactive("b/hidden"), &hidden);
}

struct Panel : Component {
    int fadeIns = 0;
    void FadeInPanel() { ++fadeIns; }
    void Throws() { throw std::runtime_error("boom"); }
    // Text names reach just the methods listed here. The table is a function static, built on the
    // first call and shared by all instances of the class.
    const MessageTable& Messages() const override {
        static const auto table =
            MessageTable::Of<Panel>({{"FadeInPanel", &Panel::FadeInPanel}, {"Throws", &Panel::Throws}});
        return table;
    }
};

TEST(SceneTest, SendMessageReachesEveryAnsweringComponentAndToleratesNone) {
    ManualWorld world;
    GameObject& panel = world.scene.CreateGameObject("panel");
    auto& first = panel.AddComponent<Panel>();
    // A component without these operations between the two panels: the send has to pass over it
    // and still reach the second one.
    panel.AddComponent<Pointer>();
    auto& second = panel.AddComponent<Panel>();
    second.SetEnabled(false); // disabled components still answer messages

    log::Capture capture;
    world.scene.SendMessage(panel, "FadeInPanel", SendMessageOptions::DontRequireReceiver);
    EXPECT_EQ(first.fadeIns, 1);
    EXPECT_EQ(second.fadeIns, 1);

    // The same missing operation is sent twice. The option decides whether having no receiver is
    // silent or logged as an error.
    world.scene.SendMessage(panel, "Missing", SendMessageOptions::DontRequireReceiver);
    EXPECT_EQ(capture.Count(log::Level::Error), 0u);
    world.scene.SendMessage(panel, "Missing", SendMessageOptions::RequireReceiver);
    EXPECT_TRUE(capture.Contains(log::Level::Error, "SendMessage Missing has no receiver!"));

    // Unlike a disabled component, an object that is switched off gets no messages, so the count
    // stays at 1.
    panel.SetActive(false);
    world.scene.SendMessage(panel, "FadeInPanel");
    EXPECT_EQ(first.fadeIns, 1);
}

struct Picker : Component {
    Component* picked = nullptr;
    void Pick(Component* argument) { picked = argument; }
    void PickAndFail(Component*) { throw std::runtime_error("bad pick"); }
    const MessageTable& Messages() const override {
        static const auto table =
            MessageTable::Of<Picker>({{"Pick", &Picker::Pick}, {"PickAndFail", &Picker::PickAndFail}});
        return table;
    }
};

TEST(SceneTest, CallOperationWithAnArgumentPassesItAndKeepsTheFailureRule) {
    ManualWorld world;
    GameObject& object = world.scene.CreateGameObject("picker");
    auto& picker = object.AddComponent<Picker>();
    auto& label = world.scene.CreateGameObject("label").AddComponent<Panel>();

    // The result says whether an operation with this name and this kind of argument was found, not
    // whether it succeeded.
    EXPECT_TRUE(world.scene.CallOperation(picker, "Pick", &label));
    EXPECT_EQ(picker.picked, &label);
    EXPECT_FALSE(world.scene.CallOperation(picker, "Pick")); // not an operation without argument
    // The mismatch the other way round: FadeInPanel takes no argument, so a call with one finds
    // nothing, and the count below shows that the method did not run.
    EXPECT_FALSE(world.scene.CallOperation(label, "FadeInPanel", &label));
    EXPECT_EQ(label.fadeIns, 0);

    log::Capture capture;
    // Found, so the result is true, even though the method throws. The exception stops at the call
    // and becomes one error line that names class, operation and object.
    EXPECT_TRUE(world.scene.CallOperation(picker, "PickAndFail", nullptr));
    EXPECT_THAT(capture.Lines(log::Level::Error),
                ElementsAre("Picker.PickAndFail on 'picker' failed: bad pick"));
}

TEST(SceneTest, InvokeFiresOnTheFirstFrameAtOrAfterItsDelay) {
    ManualWorld world;
    GameObject& object = world.scene.CreateGameObject("panel");
    auto& panel = object.AddComponent<Panel>();
    world.Frame();
    panel.Invoke("FadeInPanel", 1.0);
    EXPECT_TRUE(panel.IsInvoking("FadeInPanel"));
    // Invoked at time 0 with a delay of 1 s, so 49 frames of 0.02 s end just short of it. The next
    // begins at exactly 1.00, which must already count as due.
    world.Frames(49); // t = 0.98
    EXPECT_EQ(panel.fadeIns, 0);
    world.Frame(); // t = 1.00
    EXPECT_EQ(panel.fadeIns, 1);
    EXPECT_FALSE(panel.IsInvoking("FadeInPanel"));

    log::Capture capture;
    panel.Invoke("NoSuchOperation", 0);
    panel.Invoke("FadeInPanel", 0.5);
    panel.CancelInvoke("FadeInPanel");
    // 30 frames are 0.6 s, past the cancelled call's 0.5 s; had it survived, the count would be 2.
    world.Frames(30);
    EXPECT_EQ(panel.fadeIns, 1);
    EXPECT_TRUE(capture.Contains(log::Level::Error, "Panel.NoSuchOperation"));
}

TEST(SceneTest, InvokeOnADestroyedComponentNeverFires) {
    ManualWorld world;
    GameObject& object = world.scene.CreateGameObject("panel");
    object.AddComponent<Panel>().Invoke("FadeInPanel", 0.1);
    world.scene.Destroy(object);
    // The component is freed in the first frame and cannot be asked afterwards, so an empty log
    // stands in: the pending call must vanish without even a warning. Ten frames reach 0.18 s,
    // past the 0.1 s delay.
    log::Capture capture;
    world.Frames(10);
    EXPECT_EQ(capture.Entries().size(), 0u);
}

struct Waiter : Component {
    std::vector<double> wokeAt;
    bool flag = false;
    RoutineHandle handle;

    // Passes through three kinds of wait and notes the scene time after each, so the size of
    // wokeAt tells how far the routine has come.
    Routine WaitThenNote(double seconds) {
        co_await WaitForSeconds{seconds};
        wokeAt.push_back(scene().time());
        co_await WaitUntil{[this] { return flag; }};
        wokeAt.push_back(scene().time());
        co_await NextFrame{};
        wokeAt.push_back(scene().time());
    }
    Routine Throwing() {
        co_await NextFrame{};
        throw std::runtime_error("routine failed");
    }
};

TEST(SceneTest, RoutineWaitsExactlyToTheStep) {
    for (double frame : {0.1, 0.02}) {
        ManualWorld world;
        auto& waiter = world.scene.CreateGameObject("w").AddComponent<Waiter>();
        world.Frame();
        waiter.StartCoroutine(waiter.WaitThenNote(0.8));
        // The added 0.5 rounds the quotient, which may fall just below a whole number. For 0.02 s
        // that gives 40 - 1 = 39 frames, up to 0.78 s; for 0.1 s it gives 7, up to 0.7 s. One more
        // frame lands on 0.8.
        world.Frames(static_cast<int>(0.8 / frame + 0.5) - 1, frame);
        EXPECT_TRUE(waiter.wokeAt.empty()) << frame;
        world.Frame(frame);
        ASSERT_EQ(waiter.wokeAt.size(), 1u);
        EXPECT_DOUBLE_EQ(waiter.wokeAt[0], 0.8);
        // The flag is still unset, so the routine stays in its second wait through these frames.
        world.Frames(3, frame);
        waiter.flag = true;
        // This frame finds the flag set and writes the second note; the one after ends the
        // NextFrame wait and writes the third. The two notes are therefore one frame apart.
        world.Frame(frame);
        world.Frame(frame);
        ASSERT_EQ(waiter.wokeAt.size(), 3u);
        EXPECT_NEAR(waiter.wokeAt[2] - waiter.wokeAt[1], frame, 1e-9);
        EXPECT_EQ(world.scene.scheduler().routineCount(), 0u);
    }
}

TEST(SceneTest, StoppedRoutinesNeverResume) {
    ManualWorld world;
    GameObject& object = world.scene.CreateGameObject("w");
    auto& waiter = object.AddComponent<Waiter>();
    world.Frame();
    RoutineHandle stopped = waiter.StartCoroutine(waiter.WaitThenNote(0.1));
    // One routine is ended through its handle, the other by switching its object off. Switching
    // the object on again must not revive it, and 20 frames, 0.4 s, leave ample time for a 0.1 s
    // wait to show.
    waiter.StopCoroutine(stopped);
    waiter.StartCoroutine(waiter.WaitThenNote(0.1));
    object.SetActive(false); // switching the object off ends its routines
    object.SetActive(true);
    world.Frames(20);
    EXPECT_TRUE(waiter.wokeAt.empty());
    EXPECT_EQ(world.scene.scheduler().routineCount(), 0u);
}

TEST(SceneTest, FixedStepsFollowTheAccumulatedFrameTime) {
    std::vector<std::string> journal;
    ManualWorld world;
    world.scene.CreateGameObject("a").AddComponent<Recorder>(journal, "a");
    world.Frame();
    // Counts over the whole journal, so the expected numbers are running totals.
    auto fixedSteps = [&] { return std::count(journal.begin(), journal.end(), "a.FixedUpdate"); };
    // Step by step, 0.05 s gives 2 steps and carries 0.01 s, the next 0.05 s gives 3 and carries
    // nothing; twice over that makes 10.
    world.Frames(4, 0.05); // 0.2 s of frames: exactly 10 fixed steps of 0.02 s
    EXPECT_EQ(fixedSteps(), 10);
    world.Frames(3, 0.01); // 0.03 s more: one more step, 0.01 s carried
    EXPECT_EQ(fixedSteps(), 11);
    world.scene.SetFixedDeltaTime(0.1);
    // The 0.01 s carried from before the change still counts: with 0.09 s it makes exactly one
    // step of the new length.
    world.Frame(0.09); // 0.1 s accumulated
    EXPECT_EQ(fixedSteps(), 12);
}

struct Thrower : Component {
    int updates = 0;
    void Update() override {
        // Counted before the throw, so the number shows how often the handler was entered. Three
        // in three frames means that a failure does not switch the component off.
        ++updates;
        throw NullReferenceError("reference is not set");
    }
};

TEST(SceneTest, AThrowingHandlerIsLoggedAndTheLoopGoesOn) {
    std::vector<std::string> journal;
    ManualWorld world;
    auto& thrower = world.scene.CreateGameObject("bad").AddComponent<Thrower>();
    // Created after the throwing object, so its Update comes later in the same frame and would be
    // lost if the exception ended the round.
    world.scene.CreateGameObject("good").AddComponent<Recorder>(journal, "good");
    auto& waiter = world.scene.CreateGameObject("routine").AddComponent<Waiter>();
    log::Capture capture;
    waiter.StartCoroutine(waiter.Throwing());
    world.Frames(3);
    EXPECT_EQ(thrower.updates, 3);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "good.Update"), 3);
    EXPECT_TRUE(capture.Contains(log::Level::Error, "Thrower.Update on 'bad' failed: reference is not set"));
    EXPECT_TRUE(capture.Contains(log::Level::Error, "Waiter.routine on 'routine' failed: routine failed"));
    // A routine that fails is removed just like one that finishes.
    EXPECT_EQ(world.scene.scheduler().routineCount(), 0u);
}

TEST(SceneTest, RefThrowsNullReferenceOnAccessToAGoneTarget) {
    ManualWorld world;
    Ref<GameObject> unset;
    EXPECT_THROW((void)unset->name(), NullReferenceError);
    GameObject& object = world.scene.CreateGameObject("x");
    Ref<GameObject> ref = &object;
    EXPECT_EQ(ref->name(), "x");
    world.scene.Destroy(object);
    // The frame frees the object; from here the reference must throw without reading the old
    // memory.
    world.Frame();
    EXPECT_THROW((void)ref->name(), NullReferenceError);
}

TEST(MainThreadQueueTest, TasksFromOtherThreadsRunOnDrainInOrderAndFailuresAreLogged) {
    MainThreadQueue queue;
    std::vector<int> ran;
    std::thread poster([&] {
        queue.Post([&] { ran.push_back(1); });
        queue.Post([] { throw std::runtime_error("bad task"); });
        queue.Post([&] { ran.push_back(2); });
    });
    // Joining first puts all three tasks in the queue before Drain, so the count is certain and
    // `ran` is touched by this thread alone.
    poster.join();
    log::Capture capture;
    // The failed task counts as run and does not keep the one behind it from running.
    EXPECT_EQ(queue.Drain(), 3u);
    EXPECT_THAT(ran, ElementsAre(1, 2));
    EXPECT_TRUE(capture.Contains(log::Level::Error, "bad task"));
    // The log line also names the source file the task was posted from.
    EXPECT_TRUE(capture.Contains(log::Level::Error, "SceneTest.cpp"));
}

// An owner of worker sessions, as the network classes and the media player are.
class Reporter {
public:
    explicit Reporter(MainThreadQueue& queue) : _queue(queue) {}
    // The returned function may be called on a worker: it puts the text in the queue, and Report
    // runs when the queue is drained. Starting a session replaces the binding, which ends the
    // session before.
    std::function<void(std::string)> StartSession() {
        _binding = std::make_unique<MainThreadBinding<Reporter>>(_queue, *this);
        return _binding->Bind<std::string>(&Reporter::Report);
    }
    void EndSession() { _binding.reset(); }
    void Report(std::string text) { received.push_back(std::move(text)); }
    std::vector<std::string> received;

private:
    MainThreadQueue& _queue;
    // Declared last and so destroyed first: the session is over before `received` goes.
    std::unique_ptr<MainThreadBinding<Reporter>> _binding;
};

TEST(MainThreadBindingTest, WorkerEventsReachTheOwnerOnTheMainThreadOnlyWhileTheirSessionLives) {
    MainThreadQueue queue;
    std::optional<Reporter> owner(queue);
    auto first = owner->StartSession();
    std::thread([&] { first("one"); }).join();
    EXPECT_TRUE(owner->received.empty()) << "ran on the worker";
    queue.Drain();
    EXPECT_THAT(owner->received, ElementsAre("one"));

    // Events of an ended session that still wait in the queue are skipped; the next one's arrive.
    std::thread([&] { first("late"); }).join();
    // Replaces the first binding while "late" still waits in the queue, so the drain below drops
    // that text and delivers "two".
    auto second = owner->StartSession();
    std::thread([&] { second("two"); }).join();
    queue.Drain();
    EXPECT_THAT(owner->received, ElementsAre("one", "two"));

    // And none reaches an owner that is gone.
    std::thread([&] { second("after"); }).join();
    owner.reset();
    // The task is still taken out and counted; only the call into the destroyed owner is left out.
    EXPECT_EQ(queue.Drain(), 1u);
}

} // namespace
} // namespace orvane
