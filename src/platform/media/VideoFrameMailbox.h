#pragma once

#include "platform/media/ClearPicture.h"
#include "platform/media/VideoFrame.h"

#include <cstdint>
#include <memory>
#include <mutex>

// Hands the newest decoded picture from a decoding thread to the renderer: a single slot, so a
// picture the renderer has not taken yet is replaced, never queued.
//
// Every change (a new picture or a clear) gets a new sequence number; the renderer keeps the
// number it last uploaded and uploads only when `Latest()` carries another one. A picture is shared
// read-only: the renderer may keep the pointer while it uploads.
//
// Posts carry the id of the playback session that decoded them. `Open(session)` makes that session
// the current one; posts of any other session are ignored, so a stopped session that is still
// winding down cannot bring its pictures back.
//
// Any thread may call any member.
//
//   auto picture = mailbox.Latest();
//   if (picture.sequence != _uploaded) { Upload(picture.frame.get()); _uploaded = picture.sequence; }
namespace orvane {

class VideoFrameMailbox {
public:
    struct Picture {
        std::shared_ptr<const VideoFrame> frame; // null: no picture to show
        std::uint64_t sequence = 0;
    };

    Picture Latest() const;

    // Makes `session` the one whose posts are accepted.
    void Open(std::uint64_t session);
    // Accepts no more posts until the next Open; with ClearPicture::Yes also removes the picture.
    void Close(ClearPicture clear);

    // Replaces the picture when `session` is current. Returns the picture that was replaced (or
    // the given one, when refused). Reusing its buffer needs more than use_count() == 1: a reader
    // that just dropped it must be ordered before the reuse (MediaSession recycles through a lock).
    std::shared_ptr<VideoFrame> Post(std::uint64_t session, std::shared_ptr<VideoFrame> frame);

private:
    mutable std::mutex _mutex;
    std::shared_ptr<VideoFrame> _frame;
    std::uint64_t _sequence = 0;
    std::uint64_t _session = 0; // 0: closed
};

} // namespace orvane
