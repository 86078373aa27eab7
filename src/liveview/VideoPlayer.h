#pragma once

#include "platform/media/ClearPicture.h"
#include "platform/runtime/Component.h"

#include <string>

namespace orvane {

// The network media player as the live-view controls see it: a component on the scene object
// tagged kTag, with the five operations they use. NetworkVideoPlayer is the real one; tests put
// a scripted one in its place.
//
// "Playing" is what the player reports: true from Play (while the source still opens) until Stop,
// the end of a file, or a stream that cannot be opened or breaks off. Main thread only.
//
//   auto* player = scene.FindWithTag(VideoPlayer::kTag)->GetComponent<VideoPlayer>();
//   player->SetSourcePath(*SideLoadController::GetPlaybackPath());
//   player->Play();
class VideoPlayer : public Component {
public:
    static constexpr const char* kTag = "MediaPlayer";

    // Stored for the next Play; changes nothing that plays now.
    virtual void SetSourcePath(std::string path) = 0;
    virtual const std::string& SourcePath() const = 0;
    virtual void Play() = 0;
    virtual void Stop(ClearPicture clear) = 0;
    virtual bool IsPlaying() const = 0;
    // Kept across Stop and Play.
    virtual void Mute(bool muted) = 0;
    virtual bool IsMuted() const = 0;

protected:
    VideoPlayer() = default;
    VideoPlayer(const VideoPlayer&) = default;
};

} // namespace orvane
