/*
 * Draws one health value on a headset button. Show stores the value, which callers compare through
 * shown() to skip needless redraws, then sets each part's visibility and content from it. Nothing
 * is drawn from the value until Show is first called.
 */
#include "liveview/HeadsetHealthView.h"

#include "platform/runtime/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <string>

namespace orvane {

namespace {

const char* Reason(HeadsetReach reach) {
    switch (reach) {
    case HeadsetReach::LoginRefused:
        return "Login refused";
    case HeadsetReach::NoAnswer:
        return "No answer";
    case HeadsetReach::BadAddress:
        return "Bad address";
    // Both give an empty reason, which makes Show hide the status text.
    case HeadsetReach::Unchecked:
    case HeadsetReach::Reachable:
        break;
    }
    return "";
}

const char* BatteryGlyph(const std::optional<HeadsetBattery>& battery) {
    if (!battery)
        return "battery_unknown";
    // Power is tested before the level, so 10 percent on the charger shows as charging. Off power,
    // 15 gives the alert and 16 the full glyph.
    if (battery->charging || battery->onPower)
        return "battery_charging_full";
    return battery->percent <= 15 ? "battery_alert" : "battery_full";
}

} // namespace

void HeadsetHealthView::Show(const HeadsetHealth& health) {
    _shown = health;
    const bool checked = health.reach != HeadsetReach::Unchecked;
    const bool reachable = health.reach == HeadsetReach::Reachable;
    statusDot->gameObject().SetActive(checked);
    // Unchecked also lands on silentColor, but its dot is hidden.
    statusDot->color = reachable                                    ? reachableColor
                       : health.reach == HeadsetReach::LoginRefused ? loginRefusedColor
                                                                    : silentColor;
    statusText->text = Reason(health.reach);
    statusText->gameObject().SetActive(!statusText->text.empty());
    batteryIcon->gameObject().SetActive(reachable);
    batteryIcon->sprite = Sprite::Glyph(BatteryGlyph(health.battery));
    batteryText->gameObject().SetActive(reachable);
    batteryText->text = health.battery ? std::to_string(health.battery->percent) + "%" : "";
}

void HeadsetHealthView::SetTextColor(Color color) {
    // The dot is left out because its colour carries the reach.
    statusText->color = color;
    batteryIcon->color = color;
    batteryText->color = color;
}

} // namespace orvane
