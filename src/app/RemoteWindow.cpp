#include "app/RemoteWindow.h"

#include "app/LiveViewScene.h"
#include "app/render/SceneRenderer.h"
#include "app/render/Window.h"
#include "controls/PatientManager.h"
#include "liveview/FullScreenButtonController.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/HoldTrigger.h"
#include "platform/ui/Tween.h"

namespace orvane {

void RemoteWindow::Run(const Parts& parts, const Options& options, std::function<bool()> quitRequested) {
    Window window({.title = "Orvane Talk",
                   .width = options.width,
                   .height = options.height,
                   .fontFolders = {},
                   .renderer = options.renderer});
    SceneRenderer renderer(parts.scene, window.fonts());
    renderer.SetCanvas(parts.canvas);
    // A fade keeps frames coming even while the group it fades shows nothing yet.
    window.AddBusyProbe(
        [tweens = Ref<Tween>(Tween::Of(parts.scene))] { return tweens && tweens->runningCount() > 0; });
    // The headsets' video, large and in the grid: the newest pictures, and frames while they play.
    renderer.SetTextureLookup(LiveViewScene::PictureLookup(
        LiveViewScene::ScenePictures(parts.scene), [&window] { return window.CreatePictureTexture(); }));
    window.AddBusyProbe(LiveViewScene::PlayingProbe(parts.scene));
    // No notice over the video in full screen.
    if (auto* fullScreen = parts.scene.FindObjectOfType<FullScreenButtonController>())
        renderer.SetToastHidden([control = Ref<FullScreenButtonController>(*fullScreen)] {
            return control && control->_isFullScreen;
        });
    // The back key closes the patient panel.
    window.SetOnBack([] {
        if (PatientManager* selector = PatientManager::ins())
            selector->Back();
    });
    // Space held on a keyboard is the talk control.
    if (auto* talk = parts.scene.FindObjectOfType<HoldTrigger>())
        window.SetSpaceHold(talk);
    if (quitRequested)
        window.SetAfterDraw([&window, &quitRequested] {
            if (quitRequested())
                window.Close();
        });
    window.Run({parts.loop, parts.scene, parts.queue, parts.clock}, renderer);
}

} // namespace orvane
