#pragma once

#include "platform/media/MediaSession.h"

namespace orvane {

class GameObject;
class HeadsetGrid;
class MainThreadQueue;
class Scene;

// Builds the headset grid (HeadsetGrid) and the control that opens it:
// - the control, a 48 dp button with the grid icon at the top right of `videoHousing`, kept off
//   the video in full screen (FullScreenButtonController::hiddenInFullScreen);
// - the grid, over `area` (the band of the headset list and the video, a child of the canvas)
//   and appended as the canvas's last child, so it covers the video layer: a title bar with
//   "All headsets" and a close control, and below it a scroll area of tiles three to a row, two
//   rows in view. A tile shows its headset's picture, its name over the picture's top, its health
//   row (HeadsetHealthView) under the picture, and why no picture plays in the middle.
//
// Call it after LiveViewScene::Build and before the panels that must stay above the grid. Main
// thread.
//
//   HeadsetGridScene::Build(scene, queue, *scene.FindIncludingInactive("Canvas/Lower"), housing);
class HeadsetGridScene {
public:
    static HeadsetGrid& Build(Scene& scene, MainThreadQueue& queue, GameObject& area,
                              GameObject& videoHousing, MediaTimeouts timeouts = {});
};

} // namespace orvane
