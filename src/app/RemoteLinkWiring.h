#pragma once

namespace orvane {

class LinkEvents;

// Connects what the link reports to the remote's subsystems, which send through the link in turn:
//
//   patient list   -> the response board (first), then the patient selector
//   active patient -> the response board
//   response keys  -> the response board
//   headset list   -> the headset list; a player object gone empties its buttons
//   link lost      -> the response board forgets the patients and responses
//   voice player id  <- the voice holder
//
// The board and the selector are looked up at each event; a missing one ends the call's handler as
// a null reference before anything changes. A missing headset list or voice holder is skipped.
// Main thread only.
class RemoteLinkWiring {
public:
    static void Connect(LinkEvents& events);
};

} // namespace orvane
