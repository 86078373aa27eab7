#include "app/LiveViewScene.h"

#include "liveview/NetworkVideoPlayer.h"
#include "liveview/OverlayController.h"
#include "liveview/VideoControlsManager.h"
#include "platform/device/Log.h"
#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;

// The rectangle of `object` in canvas space (from the canvas's lower-left corner), for a layout
// without turns below the canvas.
Rect OnCanvas(const GameObject& object) {
    const RectTransform& rect = *object.GetComponent<RectTransform>();
    Vector2 pivot{0, 0};
    // Adds up the pivot positions from the object towards the root. The loop ends at the canvas,
    // which has no parent rectangle; its pivot is its lower-left corner, so that corner is the
    // origin.
    for (const RectTransform* at = &rect; at && at->parentRect(); at = at->parentRect()) {
        const Vector3 position = at->localPosition();
        pivot = pivot + Vector2{position.x, position.y};
    }
    // The object's own rectangle is relative to its pivot, so its corner is added to the sum. A
    // turn of the object itself is not applied, which the full-screen test relies on.
    const Rect own = rect.rect();
    return {pivot.x + own.x, pivot.y + own.y, own.width, own.height};
}

void ExpectNear(Rect actual, Rect expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-2);
    EXPECT_NEAR(actual.y, expected.y, 1e-2);
    EXPECT_NEAR(actual.width, expected.width, 1e-2);
    EXPECT_NEAR(actual.height, expected.height, 1e-2);
}

// The remote's screen around the video area: a 1080 x 1920 canvas (pivot at its lower-left
// corner), a band near the bottom, and the housing on the band's right two thirds.
class LiveViewSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvasObject = &scene.CreateGameObject("Canvas");
        // Inactive until Build is done, so the components start on a complete scene and not on one
        // half assembled.
        canvasObject->SetActive(false);
        canvas = &canvasObject->AddComponent<RectTransform>();
        canvas->anchorMin = canvas->anchorMax = canvas->pivot = {0, 0};
        canvas->sizeDelta = {1080, 1920};
        // The offsets are measured from the canvas's top edge: x runs from 24 to 1056 and y from
        // 220 to 840. The housing then starts at 24 + 0.34 x 1032 + 12 = 386.88 and is 669.12 wide
        // and 620 high.
        GameObject& lower = Ui("Lower", *canvasObject, {0, 1}, {1, 1}, {24, -1700}, {-24, -1080});
        housing = &Ui("Video Housing", lower, {0.34f, 0}, {1, 1}, {12, 0}, {0, 0});
        // Has to be taken before Build, which moves the housing from Lower to the Video Layer.
        before = OnCanvas(*housing);

        player = &LiveViewScene::Build(scene, world.queue, *housing);
        canvasObject->SetActive(true);
        world.Frame();
    }

    // The offsets are the distances of the lower-left corner from anchorMin and of the upper-right
    // corner from anchorMax, so a negative maximum pulls that edge inwards.
    GameObject& Ui(const char* name, GameObject& parent, Vector2 anchorMin, Vector2 anchorMax,
                   Vector2 offsetMin, Vector2 offsetMax) {
        GameObject& object = scene.CreateGameObject(name, &parent);
        auto& rect = object.AddComponent<RectTransform>();
        rect.anchorMin = anchorMin;
        rect.anchorMax = anchorMax;
        rect.SetOffsetMin(offsetMin);
        rect.SetOffsetMax(offsetMax);
        return object;
    }
    // Inactive objects are included because the spinner starts hidden. The result is dereferenced
    // unchecked, so the path must exist.
    GameObject& Find(const char* path) const { return *scene.FindIncludingInactive(path); }
    void Click(const char* path) const { Find(path).GetComponent<Button>()->onClick.Invoke(); }

    log::Capture capture;
    testing::ManualWorld world;
    Scene& scene = world.scene;
    GameObject* canvasObject = nullptr;
    RectTransform* canvas = nullptr;
    GameObject* housing = nullptr;
    Rect before;
    NetworkVideoPlayer* player = nullptr;
};

constexpr const char* kHousing = "Canvas/Video Layer/Video Housing";
constexpr const char* kOverlay = "Canvas/Video Layer/Video Overlay";
constexpr const char* kBar = "Canvas/Video Layer/Video Overlay/Playback Controls/Bar/";

TEST_F(LiveViewSceneTest, TheHousingKeepsItsPlaceAndFollowsTheCanvas) {
    // Build moves the housing itself and makes no copy: the pointer from before is the object at
    // the new path.
    ASSERT_EQ(housing, &Find(kHousing));
    ExpectNear(OnCanvas(*housing), before);
    ExpectNear(OnCanvas(Find(kOverlay)), before);

    canvas->sizeDelta = {1600, 1920}; // a wider window widens the canvas
    // The band now runs from 24 to 1576, so left is 24 + 0.34 x 1552 + 12 = 563.68 and the width
    // 1012.32. The height depends on the canvas's height, which has not changed.
    const float left = 24 + 0.34f * (1600 - 48) + 12;
    ExpectNear(OnCanvas(*housing), {left, 220, 1576 - left, 620});
    ExpectNear(OnCanvas(Find(kOverlay)), {left, 220, 1576 - left, 620});
}

TEST_F(LiveViewSceneTest, FullScreenCoversTheCanvasAndComesBack) {
    // The joined string is a temporary that lives until the end of the full expression, so its
    // c_str() stays valid for the whole call.
    Click((std::string(kBar) + "Full Screen").c_str());
    for (const char* path : {kHousing, kOverlay}) {
        SCOPED_TRACE(path);
        const auto& rect = *Find(path).GetComponent<RectTransform>();
        // The rectangle below is the unturned one: x from -420 to 1500 and y from 420 to 1500,
        // both centred on (540, 960).
        EXPECT_FLOAT_EQ(rect.localRotationZ, -90);
        // Turned a quarter, 1920 x 1080 centred on the canvas covers the 1080 x 1920 canvas.
        ExpectNear(OnCanvas(Find(path)), {540 - 960, 960 - 540, 1920, 1080});
    }
    Click((std::string(kBar) + "Full Screen").c_str());
    for (const char* path : {kHousing, kOverlay}) {
        SCOPED_TRACE(path);
        EXPECT_FLOAT_EQ(Find(path).GetComponent<RectTransform>()->localRotationZ, 0);
        ExpectNear(OnCanvas(Find(path)), before);
    }
}

TEST_F(LiveViewSceneTest, TheControlsAreWiredToTheLiveView) {
    VideoControlsManager* hub = VideoControlsManager::Instance();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->mediaPlayer.get(), player);
    EXPECT_EQ(hub->playbackControlButton.get(), &Find((std::string(kBar) + "Play").c_str()));

    const auto* picture = Find("Canvas/Video Layer/Video Housing/Picture").GetComponent<Image>();
    ASSERT_NE(picture->sprite.texture(), nullptr);
    EXPECT_EQ(*picture->sprite.texture(), LiveViewScene::kPictureTexture);

    // A tap on the picture brings hidden controls back while a stream plays.
    OverlayController& overlay = *OverlayController::Instance();
    // Set by hand to stand for a playing stream, since the overlay ignores a call to show itself
    // while it is stopped.
    overlay.isStopped = false;
    overlay.playbackControlls->SetActive(false);
    Click("Canvas/Video Layer/Video Housing/Picture");
    EXPECT_TRUE(overlay.playbackControlls->activeSelf());
    EXPECT_TRUE(overlay.startFadeIn);

    // Play with nothing loaded: only the notice.
    Click((std::string(kBar) + "Play").c_str());
    EXPECT_FALSE(player->IsPlaying());
}

// A picture texture that counts how many of its kind are alive.
class CountedTexture final : public PictureTexture {
public:
    explicit CountedTexture(int& alive) : _alive(alive) { ++_alive; }
    ~CountedTexture() override { --_alive; }
    void Upload(const uint8_t*, int, int, int) override {}
    void* id() const override { return nullptr; }

private:
    int& _alive;
};

TEST_F(LiveViewSceneTest, EachPictureHandleHasATextureOfItsOwnWhileItsPlayerLives) {
    NetworkVideoPlayer& tile = scene.CreateGameObject("Tile").AddComponent<NetworkVideoPlayer>(world.queue);
    NetworkVideoPlayer* tileAgain =
        &scene.CreateGameObject("Tile again").AddComponent<NetworkVideoPlayer>(world.queue);
    constexpr TextureHandle kTile{7};
    constexpr TextureHandle kOther{8};
    NetworkVideoPlayer* tileShown = &tile;
    const Ref<NetworkVideoPlayer> main(*player);
    int made = 0;
    int alive = 0;
    TextureLookup lookup = LiveViewScene::PictureLookup(
        [&](TextureHandle handle) -> NetworkVideoPlayer* {
            if (handle == LiveViewScene::kPictureTexture)
                return main.get();
            if (handle == kTile || handle == kOther)
                return tileShown;
            return nullptr;
        },
        [&] {
            ++made;
            return std::make_unique<CountedTexture>(alive);
        });

    // No picture yet: nothing to draw, but each handle has its texture, made once.
    EXPECT_FALSE(lookup(LiveViewScene::kPictureTexture));
    lookup(kTile);
    lookup(kTile);
    lookup(LiveViewScene::kPictureTexture);
    EXPECT_EQ(made, 2);
    EXPECT_FALSE(lookup(TextureHandle{99}));
    EXPECT_EQ(made, 2) << "a handle no player shows got a texture";

    // Another player behind the same handle (the grid made again): a fresh texture for it.
    tileShown = tileAgain;
    lookup(kTile);
    EXPECT_EQ(made, 3);
    EXPECT_EQ(alive, 2);

    // Its player gone, its texture goes once a new one is made.
    scene.Destroy(tileAgain->gameObject());
    world.Frame();
    tileShown = &tile;
    lookup(kOther);
    EXPECT_EQ(alive, 2) << "the gone player's texture is kept";
}

TEST_F(LiveViewSceneTest, TheSpinnerTurnsWhileAStreamOpens) {
    GameObject& spinner = Find("Canvas/Video Layer/Video Housing/Spinner");
    EXPECT_FALSE(spinner.activeSelf());
    // A loopback port that takes the connection and never answers keeps the stream opening (a
    // refused one could fail it before the first frame); closing it then fails the stream.
    const int portal = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(portal, 0);
    // Zeroed, so the port is 0 and the system picks a free one; getsockname below reads back
    // which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(portal, reinterpret_cast<sockaddr*>(&address), length), 0);
    // The system completes connections into the backlog by itself, so the player connects although
    // accept is never called.
    ASSERT_EQ(listen(portal, 4), 0);
    ASSERT_EQ(getsockname(portal, reinterpret_cast<sockaddr*>(&address), &length), 0);
    player->SetSourcePath("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) +
                          "/api/holographic/stream/live_med.mp4");
    player->Play();
    world.Frame();
    EXPECT_TRUE(spinner.activeSelf());
    // The first frame shows the spinner, and a further one is needed to see it turn.
    world.Frame();
    EXPECT_NE(spinner.GetComponent<RectTransform>()->localRotationZ, 0);
    close(portal);

    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // The failure arrives in real time, so frames alternate with short sleeps. The deadline stops
    // a stream that never fails from hanging the test.
    while (player->IsPlaying() && std::chrono::steady_clock::now() < deadline) {
        world.Frame();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_FALSE(player->IsPlaying());
    // One more frame lets the spinner react to the stopped player.
    world.Frame();
    EXPECT_FALSE(spinner.activeSelf());
}

} // namespace
} // namespace orvane
