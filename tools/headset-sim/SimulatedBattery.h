#pragma once

#include <string>

// A headset's battery as its portal reports it at /api/power/battery: it drains while unplugged
// down to `kPluggedInAt` percent, is then plugged in and charges to full, is unplugged again, and
// so on. A pure function of the time since the simulator started, so the demo shows a battery
// that moves and a test can say exactly what it reads at any moment.
//
//   SimulatedBattery battery(80);                  // 80 % at the start
//   std::string json = SimulatedBattery::Json(battery.At(secondsSinceStart));
namespace orvane {

struct BatteryReading {
    int remainingCapacity = 0; // mWh, as a portal counts
    int maximumCapacity = 0;
    bool charging = false;
    bool acOnline = false;
};

class SimulatedBattery {
public:
    static constexpr int kMaximumCapacity = 16500;
    static constexpr double kPluggedInAt = 10;     // percent
    static constexpr double kDrainPerMinute = 6;   // percent: one every 10 s
    static constexpr double kChargePerMinute = 15; // percent

    // `startPercent` is clamped to kPluggedInAt..100.
    explicit SimulatedBattery(double startPercent);

    BatteryReading At(double seconds) const;

    // The portal's answer: {"AcOnline":0,"BatteryPresent":1,"Charging":0,"MaximumCapacity":...,
    // "RemainingCapacity":...}; Charging and AcOnline are 0 or 1, as a portal writes them.
    static std::string Json(const BatteryReading& reading);

private:
    double _startPercent;
};

} // namespace orvane
