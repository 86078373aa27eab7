/*
 * Update works out what the panel shows from the search time and one flag, _open, so Open and
 * Connect leave the visibility of the button and the entry to it. Connect takes the typed text
 * through parsing, saving and connecting in that order; a parse failure ends it, while a save
 * failure is only reported.
 */
#include "link/ControllerAddressEntry.h"

#include "link/CustomNetworkManager.h"
#include "link/SearchProgress.h"
#include "platform/device/Log.h"
#include "platform/device/SettingsFileEdit.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace orvane {

namespace {

constexpr char kSettingKey[] = "controller.address";

} // namespace

const MessageTable& ControllerAddressEntry::Messages() const {
    static const auto table = MessageTable::Of<ControllerAddressEntry>(
        {{"Open", &ControllerAddressEntry::Open}, {"Connect", &ControllerAddressEntry::Connect}});
    return table;
}

void ControllerAddressEntry::Update() {
    const std::optional<double> searched = progress ? progress->searchedFor() : std::nullopt;
    const bool offered = searched && *searched >= SearchProgress::kHintAfterSeconds;
    // With no search running the flag falls back, so the next long search begins with the button
    // again.
    if (!searched)
        _open = false;
    if (offer)
        offer->SetActive(offered && !_open);
    if (entry)
        entry->SetActive(offered && _open);
}

void ControllerAddressEntry::Open() {
    _open = true;
    // Runs before Focus so that the entry is already switched on when its field takes the focus.
    Update();
    Say("");
    if (field)
        field->Focus();
}

void ControllerAddressEntry::Connect() {
    if (!field || !manager)
        return;
    const std::string typed = field->text;
    NetResult<NetworkUri> address = NetworkUri::FromHostPort(typed, defaultPort);
    if (!address) {
        Say("Not an address: " + address.Error() + ".");
        return;
    }
    // The text is stored as typed, so a port filled in from defaultPort is not written.
    if (std::optional<std::string> problem = SetSettingInFile(settingsFile, kSettingKey, typed)) {
        log::Warning("{} not saved: {}", kSettingKey, *problem);
        Say("Connecting; not saved for the next start: " + *problem + ".");
    } else {
        log::Debug("{} = \"{}\" saved in {}.", kSettingKey, typed, settingsFile.string());
        Say("");
    }
    field->Blur();
    manager->ConnectTo(*address);
}

void ControllerAddressEntry::Say(std::string text) {
    if (!reason)
        return;
    reason->supportRichText = false; // it may quote what the operator typed
    reason->text = std::move(text);
    // An empty text hides the object, which is how Say("") clears an earlier message.
    reason->gameObject().SetActive(!reason->text.empty());
}

} // namespace orvane
