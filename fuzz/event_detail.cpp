// Arbitrary record text opened as the event dialog opens it, saved unchanged
// through the record builder, and opened again. Nothing may crash; the caption
// an open dialog is found by must be the one it shows; and the saved record
// must open to the same start, end, kind, lead time and subject, with the
// notes as saved.
//
// Input: the record, without "~".
#include "twcalendar/model/event_detail.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "dialogs/record_text.h"
#include "fuzz/fuzz_support.h"

namespace {

using fuzzsupport::require;
using twcal::CEventDetail;
using twcal::DateTime;

// The dialog's input when the user changes nothing.
CEventDetail::Input unchanged(const twcal::DetailFields& f) {
  return {f.start, f.end, f.subject, f.lead_row, f.notes};
}

// The subject as the saved record shows it again.
std::string reopened_subject(std::string_view subject) {
  std::string safe = dialogs::record_safe_text(subject, dialogs::RecordField::kSubject);
  return safe == twcal::kPlaceholderSubject ? std::string() : safe;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string record(reinterpret_cast<const char*>(data), size);
  // Two different "now"s tell a stamp that was read from one that was not.
  const DateTime now{2006, 12, 25, 12, 0};
  const DateTime other{2011, 3, 4, 5, 6};

  const CEventDetail opened(record, true, true, now);
  require(opened.record() == record);
  require(twcal::record_caption(record, now) == opened.caption());
  const twcal::DetailFields& f = opened.fields();
  opened.save(unchanged(f), now);
  opened.remove();

  const std::string saved = opened.build_record(unchanged(f));
  const CEventDetail again(saved, true, true, other);
  const twcal::DetailFields& g = again.fields();
  require(g.start == f.start);
  require(g.end == f.end);
  require(g.kind == f.kind);
  require(g.stored_lead == f.stored_lead);
  require(g.subject == reopened_subject(f.subject));
  // The notes come back as saved, ending in LF; neither they nor the
  // subject carry a record separator (the kind word is copied as it was).
  require(!g.notes.empty() && g.notes.back() == '\n');
  require(saved.ends_with(g.notes));
  require(f.kind.find('~') != std::string::npos || saved.find('~') == std::string::npos);
  return 0;
}
