// Seeded random sequences of what the controller sends, link losses and the operator's picks and
// presses, against one rule checked after every step: the header names the active patient, the
// board is that patient's, and every press's notice and CmdResponseTrigger name that same patient
// (with no patient active: an empty board under "Load a Scenario"). A failure prints the seed
// and every step up to it.
#include "app/RemoteOnLoopback.h"
#include "platform/device/DeviceIdentifier.h"
#include "platform/device/Settings.h"

#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace orvane {
namespace {

using testing::BoardButton;
using testing::PatientRows;
using testing::RemoteOnLoopback;
using testing::SentResponse;

const std::string kTooLong(32768, 'x'); // one byte over what a link string can carry

// Markup, case twins, non-ASCII letters, an emoji and a name the link cannot carry.
const std::vector<std::string> kNames = {"Anna", "anna", "<b>Bold</b>", "Zoë",
                                         "ZOË",  "患者", "🙂 Sam",    kTooLong};

struct Model {
    const char* name;
    bool baby;  // gets the baby responses
    bool adult; // gets the others
};
const Model kModels[] = {{"Adult_Male", false, true},
                         {"Newborn_Baby", true, false},
                         {"Baby_Male", true, true},
                         {"Adult_Female", false, false}};

struct Response {
    const char* key;
    const char* label;
    const char* text;
    bool baby;
};
const Response kResponses[] = {{"HelpMe", "Help Me", "Help me", false},
                               {"ICantBreathe", "I Can't Breathe", "I can't breathe", false},
                               {"Chest Pain", "Chest Pain", "Chest Pain", false},
                               {"BabyCrying", "Crying", "Crying", true},
                               {"BabyCooing", "Cooing", "Cooing", true}};

const Response& ResponseOf(const std::string& key) {
    for (const Response& response : kResponses)
        if (key == response.key)
            return response;
    throw std::logic_error("not a response of the pool: " + key);
}
const Model& ModelOf(const std::string& name) {
    for (const Model& model : kModels)
        if (name == model.name)
            return model;
    throw std::logic_error("not a model of the pool: " + name);
}

std::string Shown(const std::string& name) {
    return name == kTooLong ? "x*32768" : name;
}
std::string Describe(const PatientRows& patients) {
    std::string text = "[";
    for (const auto& [name, model] : patients)
        text += (text.size() > 1 ? ", " : "") + Shown(name) + "/" + model;
    return text + "]";
}

// What the remote should show, followed from the steps alone: the latest list and response keys,
// which of the list's patients is active, and the responses the controller should have received.
struct Expected {
    PatientRows patients;
    std::vector<std::string> keys;
    std::optional<std::size_t> active;
    bool linked = true;
    std::vector<SentResponse> sent;
    std::vector<std::size_t> sentAtStep;

    std::string Header() const { return active ? patients[*active].first : "Load a Scenario"; }
    // The active patient's responses in board order: the baby ones, then the others.
    std::vector<const Response*> Board() const {
        std::vector<const Response*> board;
        if (!active)
            return board;
        const Model& model = ModelOf(patients[*active].second);
        for (bool babyPass : {true, false})
            for (const std::string& key : keys)
                if (ResponseOf(key).baby == babyPass && (babyPass ? model.baby : model.adult))
                    board.push_back(&ResponseOf(key));
        return board;
    }
};

// The first way in which the remote breaks the rule, or nothing.
std::optional<std::string> Violation(const RemoteOnLoopback& remote, const Expected& expected) {
    const std::string header = remote.Header();
    if (header != expected.Header())
        return "the header reads \"" + Shown(header) + "\", the active patient is \"" +
               Shown(expected.Header()) + "\"";
    const std::vector<BoardButton> board = remote.Board();
    for (const BoardButton& button : board)
        if (button.patientName != header)
            return "the board's button " + button.label + " is for \"" + Shown(button.patientName) + "\"";
    const std::vector<const Response*> wanted = expected.Board();
    bool same = board.size() == wanted.size();
    std::string shown;
    for (std::size_t i = 0; i < board.size(); ++i) {
        shown += board[i].label + ";";
        same = same && board[i].label == wanted[i]->label && board[i].response == wanted[i]->text;
    }
    if (!same)
        return "the board shows [" + shown + "], not the active patient's responses";
    return std::nullopt;
}

class Sequence {
public:
    explicit Sequence(unsigned seed) : _random(seed), _seed(seed) {}

    // Runs the steps; the failure's description (seed and steps) or nothing.
    std::optional<std::string> Run(int steps) {
        if (!_remote.linked())
            return "the remote did not link";
        for (int step = 0; step < steps; ++step)
            if (const std::optional<std::string> failure = Step())
                return Report(*failure);
        if (const std::optional<std::string> failure = ReceivedAsSent())
            return Report(*failure);
        return std::nullopt;
    }

private:
    std::size_t Below(std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(_random);
    }

    PatientRows RandomPatients() {
        PatientRows patients(Below(4));
        for (auto& [name, model] : patients) {
            name = kNames[Below(kNames.size())];
            model = kModels[Below(std::size(kModels))].name;
        }
        return patients;
    }
    std::vector<std::string> RandomKeys() {
        std::vector<std::string> keys(Below(5));
        for (auto& key : keys)
            key = kResponses[Below(std::size(kResponses))].key;
        return keys;
    }

    // Whether the controller has received exactly the responses the presses sent, in order. A
    // call in flight when the link drops may be lost, so this is asked before every loss too.
    std::optional<std::string> ReceivedAsSent() {
        if (!_remote.WaitForSent(_expected.sent.size()))
            return "the controller received " + std::to_string(_remote.sent().size()) + " responses, not " +
                   std::to_string(_expected.sent.size());
        for (std::size_t i = 0; i < _expected.sent.size(); ++i) {
            const SentResponse& got = _remote.sent()[i];
            const SentResponse& want = _expected.sent[i];
            if (got != want)
                return "the press of step " + std::to_string(_expected.sentAtStep[i] + 1) +
                       " went out for \"" + Shown(got.patientName) + "\" (" + got.response + "), not \"" +
                       Shown(want.patientName) + "\" (" + want.response + ")";
        }
        if (_remote.sent().size() != _expected.sent.size())
            return std::string("the controller received responses that no press sent");
        return std::nullopt;
    }

    // The controller's calls need the link: after a loss the remote connects again first.
    std::optional<std::string> Relink() {
        if (_expected.linked)
            return std::nullopt;
        if (!_remote.Reconnect())
            return "the remote did not connect again";
        _expected.linked = true;
        _steps.push_back("(the remote connects again)");
        return std::nullopt;
    }

    // One random step, then the rule.
    std::optional<std::string> Step() {
        const std::size_t roll = Below(100);
        std::optional<std::string> failure = roll < 25   ? PatientList()
                                             : roll < 40 ? ResponseList()
                                             : roll < 47 ? LinkDrop()
                                             : roll < 67 ? Pick()
                                                         : Press();
        return failure ? failure : Violation(_remote, _expected);
    }

    std::optional<std::string> PatientList() {
        if (auto failure = Relink())
            return failure;
        const PatientRows patients = RandomPatients();
        const std::size_t route = Below(4);
        if (route == 0) {
            _steps.push_back("patients for another device " + Describe(patients));
            _remote.SendPatientsForDevice(patients, "another-device");
            return std::nullopt;
        }
        _expected.patients = patients;
        _expected.active = patients.empty() ? std::nullopt : std::optional<std::size_t>(0);
        if (route == 1) {
            _steps.push_back("patients for this device " + Describe(patients));
            _remote.SendPatientsForDevice(patients, DeviceIdentifier::Current(Settings::Current()));
        } else {
            _steps.push_back("patients " + Describe(patients));
            _remote.SendPatients(patients);
        }
        return std::nullopt;
    }

    std::optional<std::string> ResponseList() {
        if (auto failure = Relink())
            return failure;
        _expected.keys = RandomKeys();
        std::string keys;
        for (const std::string& key : _expected.keys)
            keys += (keys.empty() ? "" : ", ") + key;
        _steps.push_back("responses [" + keys + "]");
        _remote.SendResponses(_expected.keys);
        return std::nullopt;
    }

    std::optional<std::string> LinkDrop() {
        if (auto failure = ReceivedAsSent())
            return failure;
        _steps.push_back("the link drops");
        if (_expected.linked && !_remote.DropLink())
            return "the remote did not notice the loss";
        // What came over the lost link is not shown again: the next controller sends its own.
        _expected.linked = false;
        _expected.active.reset();
        _expected.keys.clear();
        return std::nullopt;
    }

    // A press of one of the patient buttons shown.
    std::optional<std::string> Pick() {
        const std::size_t shown = _remote.PatientButtons().size();
        const std::size_t index = shown ? Below(shown) : 0;
        const bool picked = _remote.PickPatient(index);
        _steps.push_back("pick patient #" + std::to_string(index) + (picked ? "" : " (no such button)"));
        if (picked)
            _expected.active = index;
        return std::nullopt;
    }

    // A press of one of the response buttons shown, and the notice it shows.
    std::optional<std::string> Press() {
        const std::size_t shown = _remote.Board().size();
        const std::size_t index = shown ? Below(shown) : 0;
        const std::optional<std::string> notice = _remote.PressResponse(index);
        _steps.push_back("press response #" + std::to_string(index) +
                         (index < shown ? "" : " (no such button)"));
        if (index >= shown || !_expected.linked) {
            if (notice)
                return "a press that could send nothing showed \"" + notice->substr(0, 60) + "\"";
            return std::nullopt;
        }
        if (_expected.Header() == kTooLong) {
            if (!notice || !notice->starts_with("Response not sent"))
                return "a press the link cannot carry showed \"" +
                       notice.value_or("(nothing)").substr(0, 60) + "\"";
            return std::nullopt;
        }
        const std::string wanted = "Response sent for " + _expected.Header();
        if (notice != wanted)
            return "the press showed \"" + Shown(notice.value_or("(nothing)")) + "\", not \"" + wanted + "\"";
        _expected.sent.push_back({_expected.Header(), _expected.Board()[index]->text});
        _expected.sentAtStep.push_back(_steps.size() - 1);
        return std::nullopt;
    }

    std::string Report(const std::string& failure) const {
        std::ostringstream out;
        out << "seed " << _seed << ": " << failure << "\nafter the steps:\n";
        for (std::size_t i = 0; i < _steps.size(); ++i)
            out << "  " << i + 1 << ". " << _steps[i] << "\n";
        return out.str();
    }

    std::mt19937 _random;
    unsigned _seed;
    RemoteOnLoopback _remote;
    Expected _expected;
    std::vector<std::string> _steps;
};

TEST(ActivePatientPropertyTest, HeaderBoardNoticeAndCommandNameTheSamePatientAfterEveryStep) {
    constexpr unsigned kSequences = 300;
    constexpr int kSteps = 30;
    for (unsigned seed = 1; seed <= kSequences; ++seed) {
        const std::optional<std::string> failure = Sequence(seed).Run(kSteps);
        if (failure) {
            ADD_FAILURE() << *failure;
            return; // the first failing sequence is the one to read
        }
    }
}

} // namespace
} // namespace orvane
