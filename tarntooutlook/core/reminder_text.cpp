#include "tarntooutlook/core/reminder_text.h"

#include <cstdio>

#include "dialogs/record_text.h"

namespace t2o {
namespace {

// The calendar's stamps carry minutes; a reminder always starts on the hour.
std::string hour_stamp(const Moment& m) {
  char text[48];
  std::snprintf(text, sizeof text, "%d%02d%02d%02d00", m.year, m.month, m.day, m.hour);
  return text;
}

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
  const std::optional<Moment> end = add_hours(in.due, 1);
  if (!end) return std::nullopt;
  using dialogs::RecordField;
  std::string record(1, dialogs::kRecordSeparator);
  record += hour_stamp(in.due);
  record += " EVENT\n";
  record += dialogs::record_safe_text(in.subject, RecordField::subject);
  record += '\n';
  record += hour_stamp(*end);
  record += ' ';
  record += std::to_string(in.lead_minutes);
  record += '\n';
  record += dialogs::record_safe_text(in.description, RecordField::notes);
  return record;
}

}  // namespace t2o
