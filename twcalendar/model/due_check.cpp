#include "twcalendar/model/due_check.h"

#include "twcalendar/store/event_record.h"
#include "twcalendar/store/year_store.h"

namespace twcal {

void run_due_check(CEventStore& store, EventEditor& editor) {
  for (const std::string& twin : store.due_twins()) {
    if (!contains_record(store.text(), kRecordSeparator + twin)) continue;
    const std::string event = event_of(twin);
    if (!event.empty()) editor.open_event(event, true);
  }
}

}  // namespace twcal
