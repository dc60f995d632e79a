/*
 * Builds an edit result's reminder twin; a leading "~" on the record is stripped first, so the
 * result carries exactly one.
 */
#include "twcalendar/store/edit_result.h"

#include "twcalendar/store/event_record.h"
#include "twcalendar/store/year_store.h"

namespace twcal {

std::string edit_twin(std::string_view record, const DateTime& reminder) {
  if (!record.empty() && record.front() == kRecordSeparator) record.remove_prefix(1);
  return kRecordSeparator + with_first_line(record, reminder, kKindReminder);
}

}  // namespace twcal
