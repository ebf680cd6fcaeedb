#include "platform/ui/EventTrigger.h"

namespace ui {

void EventTrigger::Run(EventTriggerType id, BaseEventData& data) {
    // A callback may change the list: the entries present when the event began run.
    const std::vector<Entry> entries = triggers;
    for (const Entry& e : entries)
        if (e.eventID == id && e.callback) e.callback->Invoke(data);
}

}  // namespace ui
