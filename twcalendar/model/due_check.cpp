/*
 * Collects up to three distinct years and, for each in turn, opens the event behind every due twin
 * as a reminder pop-up, if the store still holds that twin.
 */
#include "twcalendar/model/due_check.h"

#include <algorithm>
#include <vector>

#include "twcalendar/store/event_record.h"
#include "twcalendar/store/year_store.h"

namespace twcal {

void run_due_check(CEventStore& store, EventEditor& editor, const DateTime& now) {
  std::vector<int> years;
  // Keeps the first occurrence of each year. Showing 2007 on 3 January 2007 walks 2007 and then
  // 2006.
  for (const int year : {store.year(), now.year, now.year - 1})
    if (std::find(years.begin(), years.end(), year) == years.end()) years.push_back(year);
  for (const int year : years) {
    for (const std::string& twin : store.due_twins(year)) {
      // Stored records carry a leading separator, so the twin is looked up in that form.
      if (!store.holds(kRecordSeparator + twin)) continue;
      const std::string event = event_of(twin);
      // Nothing opens for a twin whose event text comes back empty.
      if (!event.empty()) editor.open_event(event, true);
    }
  }
}

}  // namespace twcal
