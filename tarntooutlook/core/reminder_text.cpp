/*
 * Builds the texts a reminder carries. The description joins the notes and contact lines with
 * every line break made a single LF. home_address joins the address fields. event_record builds
 * one drop record from the due hour and the hour after it, with the separator in front.
 */
#include "tarntooutlook/core/reminder_text.h"

#include "dialogs/record_text.h"

namespace t2o {
namespace {

// The calendar's stamps carry minutes; a reminder always starts on the hour.
dialogs::StampFields on_the_hour(const Moment& m) { return {m.year, m.month, m.day, m.hour, 0}; }

// A CR LF pair becomes one LF, and so does a lone CR: "a\r\nb\rc" becomes "a\nb\nc".
void append_with_lf_breaks(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
}

}  // namespace

std::string reminder_description(std::string_view notes, std::string_view name,
                                 std::string_view home_phone, std::string_view email) {
  std::string text;
  append_with_lf_breaks(text, notes);
  text += "\n\n";
  text += kContactHeading;
  text += '\n';
  append_with_lf_breaks(text, name);
  text += '\n';
  text += kPhoneLabel;
  append_with_lf_breaks(text, home_phone);
  text += ' ';
  text += kEmailLabel;
  append_with_lf_breaks(text, email);
  return text;
}

std::string home_address(std::string_view street, std::string_view city, std::string_view state,
                         std::string_view zip) {
  std::string text(street);
  text += '\n';
  text += city;
  text += ' ';
  text += state;
  text += ',';
  text += zip;
  return text;
}

std::optional<std::string> event_record(const EventInput& in) {
  // The end is worked out from the full due moment, so 23:40 on a month's last day gives an end
  // stamp of 00 at the first of the next month. It is empty only when the due moment is not valid.
  const std::optional<Moment> end = add_hours(in.due, 1);
  if (!end) return std::nullopt;
  return dialogs::kRecordSeparator +
         dialogs::build_record({on_the_hour(in.due), dialogs::kKindEvent, in.subject,
                                on_the_hour(*end), in.lead_minutes, in.description});
}

}  // namespace t2o
