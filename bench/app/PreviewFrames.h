#pragma once

// The preview screen at 1080 x 1920 (scale 1) in an ImGui context without a window, for the
// renderer's benchmarks: fonts built, the scene with `buttons` response buttons on the canvas,
// and a frame loop whose Step builds one frame's draw lists.
#include "PreviewScene.h"
#include "app/render/FontSet.h"
#include "app/render/SceneRenderer.h"
#include "platform/runtime/FrameLoop.h"

#include <imgui.h>

namespace orvane::preview {

class PreviewFrames {
public:
    static constexpr int kWidth = 1080;
    static constexpr int kHeight = 1920;

    explicit PreviewFrames(int buttons) {
        ImGui::CreateContext(&_atlas);
        _fonts.Rebuild(1.0f);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = {kWidth, kHeight};
        io.DeltaTime = 1.0f / 60;
        io.FontDefault = _fonts.DefaultFont();
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        _renderer.SetCanvas(
            BuildPreviewScene(_scene, {.buttonCount = buttons, .dialog = false, .dropdownOpen = false}));
        _loop.SetRenderer([this] {
            ImGui::NewFrame();
            _renderer.Draw({kWidth, kHeight});
            ImGui::Render();
        });
    }
    ~PreviewFrames() {
        _loop.SetRenderer({});
        ImGui::DestroyContext();
    }
    PreviewFrames(const PreviewFrames&) = delete;
    PreviewFrames& operator=(const PreviewFrames&) = delete;

    // The font atlas, built for scale 1: give it its texture id before the first Step.
    ImFontAtlas& atlas() { return _atlas; }
    // Runs one frame: fixed steps, the scene walk and ImGui's draw lists (ImGui::GetDrawData()).
    void Step() { _loop.Step(); }

private:
    ImFontAtlas _atlas;
    FontSet _fonts{FontFiles::Locate({}), _atlas};
    Scene _scene;
    RealClock _clock;
    MainThreadQueue _queue;
    FrameLoop _loop{_scene, _clock, _queue};
    SceneRenderer _renderer{_scene, _fonts};
};

} // namespace orvane::preview
