#include "platform/runtime/FrameLoop.h"

#include <benchmark/benchmark.h>

namespace orvane {
namespace {

struct Ticking : Component {
    int frames = 0;
    void Update() override { ++frames; }
};
struct Idle : Component {};
struct Answering : Component {
    int answers = 0;
    void Answer() { ++answers; }
    const MessageTable& Messages() const override {
        static const auto table =
            MessageTable::Of<Answering>({{"Other", &Answering::Answer}, {"Answer", &Answering::Answer}});
        return table;
    }
};

// One frame over 1,000 objects with three components each, of which one has an Update.
void IdleFrame(benchmark::State& state) {
    Scene scene;
    ManualClock clock;
    MainThreadQueue queue;
    FrameLoop loop(scene, clock, queue);
    for (int i = 0; i < 1000; ++i) {
        GameObject& object = scene.CreateGameObject("object");
        object.AddComponent<Ticking>();
        object.AddComponent<Idle>();
        object.AddComponent<Idle>();
    }
    loop.Step();
    for (auto _ : state) {
        clock.AdvanceSeconds(1.0 / 60);
        loop.Step();
    }
}
BENCHMARK(IdleFrame);

// Copying a ten-object template (root and nine children, two components each) and destroying it.
void InstantiateAndDestroy(benchmark::State& state) {
    Scene scene;
    GameObject& buttonTemplate = scene.CreateGameObject("Button");
    buttonTemplate.SetActive(false);
    buttonTemplate.AddComponent<Idle>();
    buttonTemplate.AddComponent<Ticking>();
    for (int i = 0; i < 9; ++i) {
        GameObject& child = scene.CreateGameObject("part", &buttonTemplate);
        child.AddComponent<Idle>();
        child.AddComponent<Ticking>();
    }
    GameObject& parent = scene.CreateGameObject("content");
    for (auto _ : state) {
        GameObject& copy = scene.Instantiate(buttonTemplate, &parent);
        copy.SetActive(true);
        scene.Destroy(copy);
        scene.ReclaimDestroyed();
    }
}
BENCHMARK(InstantiateAndDestroy);

// A message by name to an object with five components, two of which answer.
void SendMessageToFiveComponents(benchmark::State& state) {
    Scene scene;
    GameObject& object = scene.CreateGameObject("panel");
    object.AddComponent<Idle>();
    object.AddComponent<Answering>();
    object.AddComponent<Idle>();
    object.AddComponent<Answering>();
    object.AddComponent<Idle>();
    for (auto _ : state)
        scene.SendMessage(object, "Answer", SendMessageOptions::DontRequireReceiver);
}
BENCHMARK(SendMessageToFiveComponents);

} // namespace
} // namespace orvane
