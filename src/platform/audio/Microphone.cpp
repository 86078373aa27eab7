/*
 * Keeps a table of recordings by device name and fills each one's clip from the capture callback.
 * Start ends an earlier recording of that name, checks the limits, opens the device and stores the
 * recording only if that worked; End erases the entry, which closes the device. The callback
 * reports progress through two atomics that the query functions read. The table has no lock, so
 * these functions must share one thread.
 */
#include "platform/audio/Microphone.h"

#include "platform/audio/CaptureDevice.h"
#include "platform/device/Log.h"

#include <algorithm>
#include <atomic>
#include <map>

namespace orvane {

namespace {

// One device recording into its clip. The capture callback is the only writer of the clip and
// the position while the recording lives.
class Recording {
public:
    Recording(std::shared_ptr<AudioClip> clip, Looping loop)
        : _clip(std::move(clip)), _loop(loop == Looping::Yes) {}

    bool Open(const std::string& deviceName) {
        // The callback keeps `this`, so the object must stay at one address; moving the unique_ptr
        // into the table does not change it.
        _device = std::make_unique<CaptureDevice>(deviceName, _clip->frequency(),
                                                  [this](std::span<const float> block) { Write(block); });
        if (!_device->IsOpen())
            log::Error("Microphone {}: cannot open the capture device: {}",
                       deviceName.empty() ? "(default)" : deviceName, _device->error());
        return _device->IsOpen();
    }

    bool IsRecording() const { return _recording.load(std::memory_order_acquire); }
    // A full one-shot recording reads 0, the same as no recording.
    int Position() const { return IsRecording() ? _position.load(std::memory_order_acquire) : 0; }
    const std::shared_ptr<AudioClip>& clip() const { return _clip; }

private:
    void Write(std::span<const float> block) {
        if (!IsRecording())
            return;
        const int length = _clip->samples();
        int position = _position.load(std::memory_order_relaxed);
        while (!block.empty()) {
            const size_t room = static_cast<size_t>(length - position);
            // A looping piece may exceed the room left and needs SetData to wrap it to frame 0; a
            // one-shot piece is cut to the room.
            const size_t take =
                _loop ? std::min(block.size(), static_cast<size_t>(length)) : std::min(block.size(), room);
            _clip->SetData(block.first(take), position);
            block = block.subspan(take);
            // With length 1000, position 900 and a block of 512, looping takes all 512 and ends at
            // 412; one-shot takes 100, stops, and drops the other 412.
            position = static_cast<int>((static_cast<size_t>(position) + take) % static_cast<size_t>(length));
            if (!_loop && take == room) {
                _recording.store(false, std::memory_order_release);
                break;
            }
        }
        // Stored after the samples are written, so a reader that sees this position also sees the
        // audio before it.
        _position.store(position, std::memory_order_release);
    }

    std::shared_ptr<AudioClip> _clip;
    const bool _loop;
    std::atomic<int> _position{0};
    std::atomic<bool> _recording{true};
    std::unique_ptr<CaptureDevice> _device; // last: closed first, before the state it writes
};

std::map<std::string, std::unique_ptr<Recording>, std::less<>>& Recordings() {
    static std::map<std::string, std::unique_ptr<Recording>, std::less<>> recordings;
    return recordings;
}

const Recording* Find(const std::string& deviceName) {
    const auto found = Recordings().find(deviceName);
    return found == Recordings().end() ? nullptr : found->second.get();
}

} // namespace

std::vector<std::string> Microphone::devices() {
    return CaptureDevice::DeviceNames();
}

std::shared_ptr<AudioClip> Microphone::Start(const std::string& deviceName, Looping loop, int lengthSec,
                                             int frequency) {
    // Runs ahead of the checks, so even a rejected or failed Start ends the earlier recording.
    End(deviceName);
    // The largest length and rate admitted here give 3600 * 192000 = 691200000 frames, which still
    // fits the int product passed to Create.
    if (lengthSec < 1 || lengthSec > 3600 || frequency < 8000 || frequency > 192000 ||
        static_cast<long long>(lengthSec) * frequency > AudioClip::kMaxFrames) {
        log::Error("Microphone.Start: unsupported length {} s or frequency {} Hz", lengthSec, frequency);
        return nullptr;
    }
    auto recording = std::make_unique<Recording>(
        AudioClip::Create("Microphone", lengthSec * frequency, 1, frequency), loop);
    if (!recording->Open(deviceName))
        return nullptr;
    auto clip = recording->clip();
    // emplace would leave an existing entry in place; the End call above has freed the name.
    Recordings().emplace(deviceName, std::move(recording));
    return clip;
}

void Microphone::End(const std::string& deviceName) {
    const auto found = Recordings().find(deviceName);
    if (found != Recordings().end())
        Recordings().erase(found);
}

bool Microphone::IsRecording(const std::string& deviceName) {
    const Recording* recording = Find(deviceName);
    return recording && recording->IsRecording();
}

int Microphone::GetPosition(const std::string& deviceName) {
    const Recording* recording = Find(deviceName);
    return recording ? recording->Position() : 0;
}

} // namespace orvane
