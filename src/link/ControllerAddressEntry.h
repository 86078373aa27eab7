#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvane {

class CustomNetworkManager;
class GameObject;
class InputField;
class SearchProgress;
class Text;

// The status panel's "Connect to address…": for an operator whose network carries no discovery.
// Once the search has gone on for SearchProgress::kHintAfterSeconds, `offer` (a button that calls
// "Open") shows; Open shows `entry`, with `field` focused, in its place. Connect (the field's
// Enter, or a button on the entry) reads the field as a controller address, HOST or HOST:PORT
// (NetworkUri::FromHostPort, the port defaultPort when none is given): a refusal shows its reason
// in `reason` and changes nothing else; an address is stored as controller.address in
// `settingsFile` (SetSettingInFile: the file's other lines stay) and the manager connects to it
// from now on (CustomNetworkManager::ConnectTo). A settings file that cannot be written does not
// stop the connection; `reason` says the address was not saved. While the link is up, offer and
// entry are hidden, the entry closed. Main thread only.
class ControllerAddressEntry final : public Component {
public:
    Ref<SearchProgress> progress;
    Ref<CustomNetworkManager> manager;
    Ref<GameObject> offer;
    Ref<GameObject> entry;
    Ref<InputField> field;
    Ref<Text> reason;
    std::filesystem::path settingsFile;
    std::uint16_t defaultPort = 7777;

    void Update() override;
    void Open();
    void Connect();

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override {
        visit(progress);
        visit(manager);
        visit(offer);
        visit(entry);
        visit(field);
        visit(reason);
    }

private:
    void Say(std::string text);

    bool _open = false;
};

} // namespace orvane
