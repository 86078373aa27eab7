/*
 * Drives the playback controls by clicking their buttons against a scripted player that records
 * its calls as strings, then checks those calls together with icons, labels and the overlay's
 * state. The usual path is to list headsets, press one to load it, and click play. The loaded
 * headset's index and name are static members of SideLoadController, which previous and next move.
 * Calls pile up in the player until a test clears them, so an expected list covers everything
 * since the last clear.
 */
#include "VideoViewFixture.h"
#include "platform/ui/Toast.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class VideoControlsTest : public ::testing::Test {
protected:
    testing::VideoView<testing::ScriptedPlayer> view;
    // Bound from `view`, so it must stay declared after it: members are initialised in declaration
    // order.
    testing::ScriptedPlayer& player = *view.player;

    // Loads headset `i` and presses play; forgets the calls so far.
    void Watch(size_t i) {
        view.PressHeadset(i);
        // Play is a toggle on whether the player is playing, so call Watch only while it is
        // stopped; during a stream this click would stop it instead.
        view.Click(*view.playButton);
        player.calls.clear();
    }
};

TEST_F(VideoControlsTest, PlayWithNothingLoadedAsksForAHeadset) {
    view.ListHeadsets(2);
    view.Click(*view.playButton);

    EXPECT_THAT(player.calls, IsEmpty());
    const Toast::Notice* notice = Toast::Of(view.scene).Current();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text, "Select a Hololens");
    EXPECT_TRUE(
        view.capture.Contains(log::Level::Debug, "Currently no loaded device in side load controller"));
    EXPECT_EQ(view.Icon(*view.playButton), view.playSprite);
    EXPECT_TRUE(view.overlayController->isStopped);
}

TEST_F(VideoControlsTest, PlayStartsTheLoadedHeadsetAndStopStopsIt) {
    view.ListHeadsets(3);
    view.PressHeadset(1);
    view.Click(*view.playButton);

    // Nothing was cleared before this, so the list also proves that pressing a headset makes no
    // player call. Positions count from 0 and addresses from 1: position 1 is 10.0.0.2.
    EXPECT_THAT(player.calls, ElementsAre("source " + view.StreamOf("10.0.0.2"), "play"));
    EXPECT_EQ(view.Icon(*view.playButton), view.stopSprite);
    EXPECT_EQ(view.nameLabel->text, "Hololens 2");
    EXPECT_FALSE(view.overlayController->isStopped);
    EXPECT_TRUE(view.overlayController->startFadeIn);
    EXPECT_EQ(view.overlayController->fadeTimer, 3.0f);

    player.calls.clear();
    view.Click(*view.playButton);
    EXPECT_THAT(player.calls, ElementsAre("stop clear"));
    EXPECT_EQ(view.Icon(*view.playButton), view.playSprite);
    EXPECT_TRUE(view.overlayController->isStopped);
    EXPECT_FALSE(view.overlayController->startFadeIn);

    // A stream that ended by itself: the icon still says stop, and a press starts it again.
    view.Click(*view.playButton);
    // Set directly, this leaves no call in the record, and the next press can learn of the end
    // only from the player's own state.
    player.playing = false;
    player.calls.clear();
    view.Click(*view.playButton);
    EXPECT_THAT(player.calls, ElementsAre("source " + view.StreamOf("10.0.0.2"), "play"));
}

TEST_F(VideoControlsTest, AHeadsetWithoutAUsableAddressIsRefused) {
    // Put into a stream URL, the second address would end the host at its slash and turn the real
    // stream path into the value of `x`.
    view.ListHeadsets({"Good", "Odd"}, {"10.0.0.1", "10.0.0.2/evil?x="});
    view.PressHeadset(1);
    view.Click(*view.playButton);

    EXPECT_THAT(player.calls, IsEmpty());
    EXPECT_TRUE(view.capture.Contains(log::Level::Error, "Not playing Odd"));
    EXPECT_EQ(view.Icon(*view.playButton), view.playSprite);
    EXPECT_TRUE(view.overlayController->isStopped);
}

TEST_F(VideoControlsTest, EmptyCredentialsStillGiveTheColonAndTheAt) {
    SideLoadController::SetCredentials({"", ""});
    view.ListHeadsets(1);
    // Watch clears the recorded calls, so the URL is read from the player's current source.
    Watch(0);
    EXPECT_EQ(
        player.SourcePath(),
        "http://:@10.0.0.1/api/holographic/stream/live_med.mp4?holo=true&pv=true&mic=true&loopback=true");
}

TEST_F(VideoControlsTest, PreviousAndNextShowForTheLoadedPosition) {
    struct Case {
        int headsets;
        size_t loaded;
        bool previous;
        bool next;
    };
    // Previous shows when the position is above 0, next when it is below the last. With 4
    // headsets, position 2 has both, while position 3 is the last and has only previous.
    for (Case c : {Case{1, 0, false, false}, Case{4, 2, true, true}, Case{4, 3, true, false},
                   Case{4, 0, false, true}, Case{2, 1, true, false}}) {
        SCOPED_TRACE(::testing::Message() << c.headsets << " headsets, position " << c.loaded);
        // Both start opposite to what is expected, so a play press that left them alone would fail
        // the case.
        view.previousButton->SetActive(!c.previous);
        view.nextButton->SetActive(!c.next);
        view.ListHeadsets(c.headsets);
        Watch(c.loaded);
        EXPECT_EQ(view.previousButton->activeSelf(), c.previous);
        EXPECT_EQ(view.nextButton->activeSelf(), c.next);
        view.Click(*view.playButton); // stop: leaves both as they are
        EXPECT_EQ(view.previousButton->activeSelf(), c.previous);
        EXPECT_EQ(view.nextButton->activeSelf(), c.next);
    }
}

TEST_F(VideoControlsTest, AnEmptiedListShowsBoth) {
    view.ListHeadsets(2);
    view.PressHeadset(1);
    view.headsets->RemoveDevice();
    view.Click(*view.playButton);
    // With no headsets there is no first or last position to hide a button for, unlike a list of
    // one, where both are hidden.
    EXPECT_TRUE(view.previousButton->activeSelf());
    EXPECT_TRUE(view.nextButton->activeSelf());
}

TEST_F(VideoControlsTest, NextAtTheLastAndPreviousAtTheFirstDoNothing) {
    view.ListHeadsets(3);
    Watch(2);
    view.Click(*view.nextButton);
    EXPECT_THAT(player.calls, IsEmpty());
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(SideLoadController::deviceIndex, 2);

    // Stops the current stream, so that the play click inside Watch starts one.
    view.Click(*view.playButton);
    Watch(0);
    view.Click(*view.previousButton);
    EXPECT_THAT(player.calls, IsEmpty());
    EXPECT_EQ(SideLoadController::deviceIndex, 0);
}

TEST_F(VideoControlsTest, NextFromTheFirstOfThreeSwitchesToTheSecond) {
    view.ListHeadsets(3);
    Watch(0);
    view.Click(*view.nextButton);

    EXPECT_TRUE(view.Headset(1).isSelected);
    EXPECT_TRUE(view.Headset(1).pressedIndicator->activeSelf());
    EXPECT_FALSE(view.Headset(0).isSelected);
    EXPECT_FALSE(view.Headset(0).pressedIndicator->activeSelf());
    EXPECT_EQ(SideLoadController::deviceIndex, 1);
    EXPECT_EQ(SideLoadController::deviceName, "Hololens 2");
    // Switching acts as two play presses around the move: the first stops the old stream, the
    // second starts the new one.
    EXPECT_THAT(player.calls, ElementsAre("stop clear", "source " + view.StreamOf("10.0.0.2"), "play"));
    EXPECT_TRUE(view.previousButton->activeSelf());
    EXPECT_TRUE(view.nextButton->activeSelf());
    EXPECT_EQ(view.nameLabel->text, "Hololens 2");

    view.Click(*view.previousButton);
    EXPECT_EQ(SideLoadController::deviceIndex, 0);
    // The calls were not cleared after the first switch, so the player's present source and state
    // are checked instead.
    EXPECT_EQ(player.SourcePath(), view.StreamOf("10.0.0.1"));
    EXPECT_TRUE(player.IsPlaying());
}

TEST_F(VideoControlsTest, NextWithNothingLoadedLoadsTheSecondHeadset) {
    view.ListHeadsets(3);
    view.Click(*view.nextButton);
    EXPECT_TRUE(view.capture.Contains(log::Level::Debug, "nothing to side load"));
    // The step counts from the first position even with nothing loaded, so next lands on 1 and
    // skips headset 0.
    EXPECT_EQ(SideLoadController::deviceIndex, 1);
    EXPECT_TRUE(view.Headset(1).isSelected);
    // The two presses act on what the player reports: start, then (already playing) stop.
    EXPECT_THAT(player.calls, ElementsAre("source " + view.StreamOf("10.0.0.2"), "play", "stop clear"));
}

TEST_F(VideoControlsTest, MuteTwiceMutesThenTurnsTheSoundBackOn) {
    view.Click(*view.muteButton);
    EXPECT_TRUE(player.IsMuted());
    EXPECT_EQ(view.Icon(*view.muteButton), Sprite::Glyph("volume_off"));
    view.Click(*view.muteButton);
    EXPECT_FALSE(player.IsMuted());
    EXPECT_EQ(view.Icon(*view.muteButton), Sprite::Glyph("volume_up"));
    EXPECT_THAT(player.calls, ElementsAre("mute on", "mute off"));
}

TEST_F(VideoControlsTest, ASecondHubRemovesItself) {
    GameObject& second = view.scene.CreateGameObject("Second");
    second.AddComponent<VideoControlsManager>();
    // The whole object goes, not just the component, and is marked destroyed before another frame
    // runs.
    EXPECT_TRUE(second.destroyed());
    EXPECT_EQ(VideoControlsManager::Instance(), view.hub);
    EXPECT_EQ(view.hub->mediaPlayer.get(), view.player);
}

// The list comes again after a reconnection and its buttons are made anew: the headset whose
// stream still plays keeps its mark (by name and address); one that no longer plays, or another
// headset at its place, is not marked.
TEST_F(VideoControlsTest, TheHeadsetStillPlayingKeepsItsMarkWhenTheListComesAgain) {
    view.ListHeadsets(3);
    Watch(1);
    auto marked = [&] {
        std::vector<bool> shown;
        // The size is read on each call because a new list may have another length; a headset
        // counts as marked only if its flag and its indicator agree.
        for (size_t i = 0; i < view.headsets->hololensButtons().size(); ++i)
            shown.push_back(view.Headset(i).isSelected && view.Headset(i).pressedIndicator->activeSelf());
        return shown;
    };
    view.ListHeadsets(3);
    EXPECT_THAT(marked(), ElementsAre(false, true, false));

    view.ListHeadsets({"Hololens 1", "Hololens 2"}, {"10.0.0.1", "10.0.0.9"});
    EXPECT_THAT(marked(), ElementsAre(false, false)) << "same name, another address";

    view.ListHeadsets(3);
    view.Click(*view.playButton); // stops
    // Name and address match the last stream again, so only the stopped player keeps the second
    // button unmarked.
    view.ListHeadsets(3);
    EXPECT_THAT(marked(), ElementsAre(false, false, false));
}

} // namespace
} // namespace orvane
