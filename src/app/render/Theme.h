#pragma once

#include "platform/ui/Geometry.h"

// The remote's one look (a dark theme): the colours the scene builders give the operator's screen
// and the renderer gives the widgets it draws itself (toasts, the dropdown's field and list, modal
// windows), the window's background and the feedback on controls. Here, below the scene builders,
// so that the renderer reads it too.
namespace orvane::theme {

inline constexpr Color kBackground{0.07f, 0.08f, 0.09f, 1}; // the window and the screen behind all
inline constexpr Color kSurface{0.13f, 0.15f, 0.17f, 1};    // the header, lists, panels, dialogs
inline constexpr Color kRaised{0.19f, 0.22f, 0.25f, 1};     // buttons and cards on a surface
inline constexpr Color kAccent{0.16f, 0.55f, 0.96f, 1};
// A board button whose response just went out: the accent, darker, so the white label still reads.
inline constexpr Color kSent{0.05f, 0.33f, 0.66f, 1};
inline constexpr Color kText{0.93f, 0.94f, 0.95f, 1};
inline constexpr Color kMutedText{0.62f, 0.66f, 0.70f, 1};
inline constexpr Color kScrim{0, 0, 0, 0.72f}; // behind panels and modal windows
// The unselected headset buttons: light, for the dark label the headset list gives them.
inline constexpr Color kHeadsetLight{0.84f, 0.87f, 0.89f, 1};
inline constexpr Color kOnAir{0.80f, 0.16f, 0.18f, 1};
inline constexpr Color kVideo{0, 0, 0, 1};                    // the video area without a picture
inline constexpr Color kVideoBar{0, 0, 0, 0.55f};             // under the video's controls
inline constexpr Color kNoticeRim{0, 0, 0, 0.6f};             // sets a notice card off the lists under it
inline constexpr Color kToast{0.196f, 0.196f, 0.196f, 0.96f}; // #323232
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
