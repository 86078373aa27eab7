#pragma once

#include "session/SessionEvent.h"

#include <string>

// The words the Session panel shows for an event, and its time of day, for the operator:
//
//   EventText(event)  // "Sent \"Help Me\" for Anna"
//   TimeOfDay(event)  // "10:15:30"
namespace orvane {

std::string EventText(const SessionEvent& event);
// The wall clock's hours, minutes and seconds; empty when the event's time is not ISO 8601.
std::string TimeOfDay(const SessionEvent& event);

} // namespace orvane
