#pragma once

#include "platform/ui/Geometry.h"

// The renderer's own look (a dark Material theme): the window's background, the widgets it
// draws itself (toasts, the dropdown's field and list, modal windows) and the feedback on
// controls. The scene's colours come from the scene.
namespace orvane::theme {

inline constexpr Color kBackground{0.071f, 0.071f, 0.071f, 1}; // #121212
inline constexpr Color kSurface{0.165f, 0.165f, 0.173f, 1};    // raised surfaces: lists, dialogs
inline constexpr Color kOnSurface{0.93f, 0.93f, 0.93f, 1};
inline constexpr Color kOnSurfaceMuted{0.70f, 0.70f, 0.72f, 1};
inline constexpr Color kAccent{0.306f, 0.714f, 0.675f, 1};    // teal 300
inline constexpr Color kToast{0.196f, 0.196f, 0.196f, 0.96f}; // #323232
inline constexpr Color kScrim{0, 0, 0, 0.55f};                // behind modal windows
inline constexpr Color kPressed{1, 1, 1, 0.14f};              // over a control under a finger

// Sizes in canvas units (see CanvasScaler::kUnitsPerDp).
inline constexpr float kControlCornerRadius = 14;
inline constexpr float kToastTextSize = 40;
// A notice's lower edge sits this far above the window's: over the gap above the operator screen's
// video panel, so that it never covers the video's control row (nor, in full screen, the bar at
// the bottom).
inline constexpr float kToastBottomGap = 860;
inline constexpr float kDropdownTextSize = 40;
// Opacity of a control that takes no input.
inline constexpr float kDisabledAlpha = 0.45f;

// Toast timing, seconds.
inline constexpr float kToastFadeIn = 0.15f;
inline constexpr float kToastFadeOut = 0.3f;

} // namespace orvane::theme
