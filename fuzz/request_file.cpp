// Splits an arbitrary request file, reads its selector, builds the event
// record from its fields (the first field doubling as subject and notes) and
// checks that the calendar reads exactly one well-formed record back; then
// hands the same fields to the Outlook operations, against the recording
// Outlook, in a UTF-8 locale so every byte goes through the conversion.
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialogs/record_text.h"
#include "dialogs/testing/scripted_prompter.h"
#include "tarntooutlook/automation/outlook_client.h"
#include "tarntooutlook/automation/testing/recording_outlook.h"
#include "tarntooutlook/core/reminder_text.h"
#include "tarntooutlook/core/request.h"
#include "twcalendar/store/event_record.h"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

void check_field(const std::string& field) {
  require(field.find('\n') == std::string::npos);
  if (!field.empty()) {
    const char last = field.back();
    require(last != ' ' && (last < '\t' || last > '\r'));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const t2o::Request r = t2o::split_request(bytes);
  const t2o::ClientContact& c = r.client;
  std::size_t total = 0;
  for (const std::string* field : {&r.selector, &c.name, &c.street, &c.city, &c.state, &c.zip,
                                   &c.email, &c.home_phone, &c.business_phone}) {
    check_field(*field);
    total += field->size();
  }
  require(total <= size);
  const int selector = t2o::selector_value(r.selector);
  (void)t2o::probes_outlook(selector);

  // The due moment comes from the input too, within what the pickers allow.
  const t2o::Moment due{2000 + static_cast<int>(size % 100), 1 + static_cast<int>(size % 12),
                        1 + static_cast<int>(size % 28),     static_cast<int>(size % 24),
                        static_cast<int>(size % 60),         0};
  const std::string description =
      t2o::reminder_description(r.selector, c.name, c.home_phone, c.email);
  const auto record = t2o::event_record({due, r.selector, 30, description});
  require(record.has_value());
  require(dialogs::is_single_record(*record));
  require(record->find('\r') == std::string::npos);
  const std::string_view body = std::string_view(*record).substr(1);
  require(twcal::record_stamp(body).has_value());
  require(twcal::kind_letter(body) == twcal::kEventLetter);
  require(twcal::lead_minutes(body) == 30);

  static const bool utf8 = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  (void)utf8;
  t2o::automation::Registry registry;
  t2o::automation::RecordingOutlook outlook;
  outlook.install(registry);
  dialogs::ScriptedPrompter prompter;
  int cancelled = 0;
  t2o::automation::OutlookClient client(registry, prompter, [&] { ++cancelled; });
  require(client.create_appointment({due, 30, r.selector, description}) == 1);
  require(client.create_contact({true, c.name, c.street, c.city, c.state, c.zip, c.home_phone,
                                 c.business_phone, c.email}) == (c.name.empty() ? 0 : 1));
  require(outlook.live_objects() == 0 && cancelled == 0 && prompter.shown.empty());
  return 0;
}
