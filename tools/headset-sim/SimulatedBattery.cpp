/*
 * Finds the charge level from the elapsed time alone, as a place in a repeating cycle of draining
 * and charging, and formats it as JSON.
 */
#include "SimulatedBattery.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace orvane {

SimulatedBattery::SimulatedBattery(double startPercent)
    : _startPercent(std::clamp(startPercent, kPluggedInAt, 100.0)) {}

BatteryReading SimulatedBattery::At(double seconds) const {
    const double minutes = std::max(seconds, 0.0) / 60;
    const double span = 100 - kPluggedInAt;
    const double drainMinutes = span / kDrainPerMinute;
    const double chargeMinutes = span / kChargePerMinute;
    // The cycle starts at full, unplugged; the battery enters it where its start level lies.
    const double offset = (100 - _startPercent) / kDrainPerMinute;
    // Draining takes 90 / 6 = 15 min and charging 90 / 15 = 6, a cycle of 21. A start at 80 %
    // enters at 3.33 min; 12 min later it is at 15.33, charging, at 15 % or 2475.
    const double inCycle = std::fmod(offset + minutes, drainMinutes + chargeMinutes);
    const bool charging = inCycle >= drainMinutes;
    const double percent = charging ? kPluggedInAt + (inCycle - drainMinutes) * kChargePerMinute
                                    : 100 - inCycle * kDrainPerMinute;
    return {static_cast<int>(std::lround(percent / 100 * kMaximumCapacity)), kMaximumCapacity, charging,
            charging};
}

std::string SimulatedBattery::Json(const BatteryReading& reading) {
    return fmt::format(
        R"({{"AcOnline":{},"BatteryPresent":1,"Charging":{},"MaximumCapacity":{},"RemainingCapacity":{}}})",
        reading.acOnline ? 1 : 0, reading.charging ? 1 : 0, reading.maximumCapacity,
        reading.remainingCapacity);
}

} // namespace orvane
