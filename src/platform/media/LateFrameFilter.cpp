/*
 * Compares each picture's delay with the smallest one seen and drops late pictures, except that
 * one still goes through once kMaxGap has passed since the last shown.
 */
#include "platform/media/LateFrameFilter.h"

namespace orvane {

bool LateFrameFilter::Show(double pictureSeconds, Clock::time_point now) {
    double delay = std::chrono::duration<double>(now.time_since_epoch()).count() - pictureSeconds;
    if (!_normalDelay || delay < *_normalDelay)
        _normalDelay = delay;
    bool late = delay - *_normalDelay > std::chrono::duration<double>(kLateness).count();
    bool show = true;
    if (!late) {
        _lateSince.reset();
    } else if (!_lateSince) {
        _lateSince = now;
        show = !_lastShown || now - *_lastShown >= kMaxGap;
    } else if (now - *_lateSince >= kSettle) {
        // Lateness that lasts for kSettle becomes the new normal, so a permanent slowdown stops
        // costing pictures.
        _normalDelay = delay;
        _lateSince.reset();
    } else {
        show = !_lastShown || now - *_lastShown >= kMaxGap;
    }
    if (show)
        _lastShown = now;
    return show;
}

} // namespace orvane
