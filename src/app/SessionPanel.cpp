/*
 * Fills rows of text from a recorder's recent events and switches a panel and its backdrop
 * together. Data is pulled: Refresh reads the record afresh, on opening, after a new session, and
 * when the recorder reports a change while the panel is active. A missing reference skips only the
 * part that needs it.
 */
#include "app/SessionPanel.h"

#include "app/SessionRecorder.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/Text.h"
#include "session/SessionEventText.h"

namespace orvane {

void SessionPanel::Start() {
    if (recorder)
        recorder->onChanged = [this] {
            // A hidden panel skips the work, because Toggle refreshes the rows before it shows
            // them.
            if (panel && panel->activeSelf())
                Refresh();
        };
}

void SessionPanel::Toggle() {
    const bool open = !(panel && panel->activeSelf());
    if (open)
        Refresh();
    if (panel)
        panel->SetActive(open);
    if (backdrop)
        backdrop->SetActive(open);
}

void SessionPanel::NewSession() {
    if (recorder)
        recorder->NewSession();
    Refresh();
}

void SessionPanel::Refresh() {
    if (!recorder)
        return;
    const auto& recent = recorder->record().Recent();
    // Rows past the recent events are blanked: with 3 events and 5 rows, rows 3 and 4 become
    // empty.
    for (size_t row = 0; row < events.size(); ++row) {
        const bool shown = row < recent.size();
        if (Text* time = row < times.size() ? times[row].get() : nullptr)
            time->text = shown ? TimeOfDay(recent[row]) : "";
        if (Text* words = events[row].get())
            words->text = shown ? EventText(recent[row]) : "";
    }
    if (fileLabel)
        fileLabel->text = recorder->record().file().filename().string();
}

const MessageTable& SessionPanel::Messages() const {
    static const auto table = MessageTable::Of<SessionPanel>({
        {"Toggle", &SessionPanel::Toggle},
        {"NewSession", &SessionPanel::NewSession},
    });
    return table;
}

// Passes on every Ref of the class, the list elements included; a new Ref member belongs here too.
void SessionPanel::VisitReferences(ReferenceVisitor& visit) {
    visit(recorder);
    visit(panel);
    visit(backdrop);
    for (auto& time : times)
        visit(time);
    for (auto& event : events)
        visit(event);
    visit(fileLabel);
}

} // namespace orvane
