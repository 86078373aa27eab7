/*
 * Guards a single picture slot with one mutex, so a picture and its sequence number are read and
 * changed together.
 */
#include "platform/media/VideoFrameMailbox.h"

namespace orvane {

VideoFrameMailbox::Picture VideoFrameMailbox::Latest() const {
    std::lock_guard lock(_mutex);
    return {_frame, _sequence};
}

void VideoFrameMailbox::Open(std::uint64_t session) {
    std::lock_guard lock(_mutex);
    _session = session;
}

void VideoFrameMailbox::Close(ClearPicture clear) {
    std::lock_guard lock(_mutex);
    _session = 0;
    // Clearing an empty slot leaves the number alone, so the renderer sees no false change.
    if (clear == ClearPicture::Yes && _frame) {
        _frame.reset();
        ++_sequence;
    }
}

std::shared_ptr<VideoFrame> VideoFrameMailbox::Post(std::uint64_t session,
                                                    std::shared_ptr<VideoFrame> frame) {
    std::lock_guard lock(_mutex);
    if (session == 0 || session != _session)
        return frame;
    // After the swap `frame` holds the previous picture, null if the slot was empty, and the
    // caller gets it back.
    _frame.swap(frame);
    ++_sequence;
    return frame;
}

} // namespace orvane
