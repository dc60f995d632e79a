/*
 * Scans letter-coded bar values. Each scanner walks a cursor one lowered byte at a time, acts on
 * the letters it knows and skips every other byte. For the number after a letter it calls the
 * host's NumberReader, which moves the cursor past it. scaled_size and a hex reader do the
 * arithmetic some letters need. Only scan_control_settings takes the cursor by reference, so only
 * it leaves the caller's cursor advanced.
 */
#include "winbars32/core/letter_values.h"

#include <cmath>
#include <limits>

namespace winbars {

// Callers must check empty() first; only ASCII A-Z are lowered.
char Cursor::take_lowered() {
  char c = *text++;
  --remaining;
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return c;
}

std::int32_t scan_part_widths(Cursor cursor, NumberReader& reader, std::span<std::int32_t> widths) {
  std::size_t count = 0;
  while (!cursor.empty()) {
    if (cursor.take_lowered() != 'p') continue;
    // The room check comes before the store, so one "p" more than `widths` holds gives -1, as any
    // "p" does with an empty span.
    if (count == widths.size()) return -1;
    widths[count++] = reader.count(cursor);
  }
  return static_cast<std::int32_t>(count);
}

std::int32_t scaled_size(double real, std::int32_t unit, std::int32_t divisor) {
  constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
  const auto fits = [&](double v) { return std::isfinite(v) && v >= kLowest && v <= kHighest; };
  if (!fits(real)) real = 0;
  double product = std::trunc(real * unit);
  if (!fits(product)) product = 0;
  // Example: real 2.5 at unit 8 gives 20. Real -1 at unit 8 gives -8, which turns into 0xFFFFFFF8
  // without sign, so a divisor of 2 yields 2147483644.
  const auto dividend = static_cast<std::uint32_t>(static_cast<std::int32_t>(product));
  const auto by = static_cast<std::uint32_t>(divisor == 0 ? 1 : divisor);
  return static_cast<std::int32_t>(dividend / by);
}

ControlSettings scan_control_settings(Cursor& cursor, NumberReader& reader, TextMeasures measures) {
  ControlSettings settings;
  std::int32_t divisor = 1;
  while (!cursor.empty()) {
    switch (cursor.take_lowered()) {
      // The rest of the value becomes the class name as written, not lowered, cut to 63 bytes.
      // Scanning stops there, so letters after "+" belong to the name.
      case '+': {
        const std::uint32_t length = cursor.remaining < ControlSettings::kClassNameSize - 1
                                         ? cursor.remaining
                                         : ControlSettings::kClassNameSize - 1;
        for (std::uint32_t i = 0; i < length; ++i) settings.class_name[i] = cursor.text[i];
        settings.class_name[length] = '\0';
        settings.has_class_name = true;
        cursor.text += cursor.remaining;
        cursor.remaining = 0;
        return settings;
      }
      case 'd':
        settings.height = scaled_size(reader.real(cursor), measures.line_height, divisor);
        settings.has_height = true;
        break;
      case 'e':
        settings.ex_style = reader.style(cursor);
        settings.has_ex_style = true;
        break;
      case 'f':
        settings.font_number = reader.count(cursor);
        settings.has_font = true;
        break;
      case 's':
        settings.style = reader.style(cursor);
        settings.has_style = true;
        break;
      case 'v':
        // The divisor applies only to "d" and "w" that follow it. A width of 10 at
        // average_char_width 7 gives 35 after a divisor of 2, and 70 when the "v" comes after the
        // "w".
        divisor = reader.count(cursor);
        break;
      case 'w':
        settings.width = scaled_size(reader.real(cursor), measures.average_char_width, divisor);
        settings.has_width = true;
        break;
      default:
        break;
    }
  }
  return settings;
}

ItemSize scan_item_size(Cursor cursor, NumberReader& reader, TextMeasures measures) {
  ItemSize size;
  while (!cursor.empty()) {
    switch (cursor.take_lowered()) {
      case 'd':
        // Unsigned multiplication wraps instead of overflowing; a count of -2 at line_height 16
        // still gives -32.
        size.height = static_cast<std::int32_t>(static_cast<std::uint32_t>(reader.count(cursor)) *
                                                static_cast<std::uint32_t>(measures.line_height));
        size.has_height = true;
        break;
      case 'w':
        size.width =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(reader.count(cursor)) *
                                      static_cast<std::uint32_t>(measures.average_char_width));
        size.has_width = true;
        break;
      default:
        break;
    }
  }
  return size;
}

namespace {

// "m": hexadecimal digits up to ":" or the end. A byte at or above "a" counts
// as its code - 87, any other as its low four bits, so "1F4" and "1f4" agree.
std::uint32_t take_message_number(Cursor& cursor) {
  std::uint32_t message = 0;
  while (!cursor.empty()) {
    const char c = cursor.take_lowered();
    if (c == ':') break;
    const auto byte = static_cast<std::uint8_t>(c);
    const std::uint32_t digit = byte >= 'a' ? byte - 87u : byte & 0x0Fu;
    // "1f4" gives 1*256 + 15*16 + 4 = 500. The ":" is consumed so other letters follow it; without
    // one the number runs to the value's end.
    message = message * 16 + digit;
  }
  return message;
}

}  // namespace

// Later letters override earlier ones: "r" sets both parameters and the result, and an "l" after
// it puts lparam back to a number.
MessageRequest scan_message(Cursor cursor, NumberReader& reader) {
  MessageRequest request;
  while (!cursor.empty()) {
    switch (cursor.take_lowered()) {
      case 'a':
        request.result = ResultKind::kTextPointer;
        break;
      case 'b':
        request.lparam_source = ParamSource::kCallRecord;
        break;
      case 'd':
        request.lparam_source = ParamSource::kFurtherArgument;
        break;
      case 'h':
        request.window = reader.count(cursor);
        break;
      case 'l':
        request.lparam_source = ParamSource::kNumber;
        request.lparam = reader.count(cursor);
        break;
      case 'm':
        request.message = take_message_number(cursor);
        break;
      case 'r':
        request.wparam_source = WParamSource::kTextCapacity;
        request.lparam_source = ParamSource::kTextResult;
        request.result = ResultKind::kTextLength;
        break;
      case 's':
        request.lparam_source = ParamSource::kTextCharacters;
        break;
      case 'v':
        request.result = ResultKind::kAlternative;
        break;
      case 'w':
        request.wparam_source = WParamSource::kNumber;
        request.wparam = reader.count(cursor);
        break;
      case 'x':
        reader.count(cursor);
        break;
      default:
        break;
    }
  }
  return request;
}

}  // namespace winbars
