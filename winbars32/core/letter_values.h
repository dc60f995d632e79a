// The letter-coded values of the bar subroutines: a script writes settings
// as letters followed by numbers ("p100p200", "v2w10", "m1f4:w3"). These
// scanners turn such a value into what the subroutine then does with windows;
// the numbers are read by the host's number readers, which advance the
// scanning cursor past what they read.
#pragma once

#include <cstdint>
#include <span>

namespace winbars {

// The part of a value still to be scanned: {remaining length; characters},
// the layout the host's cursor readers take.
struct Cursor {
  std::uint32_t remaining = 0;
  const char* text = nullptr;

  bool empty() const { return remaining == 0 || text == nullptr; }
  // The next byte, lowered to lower case, moving past it.
  char take_lowered();
};

// The host's three number readers over a cursor.
class NumberReader {
 public:
  virtual ~NumberReader() = default;
  virtual std::uint32_t style(Cursor& cursor) = 0;  // styles and flags
  virtual std::int32_t count(Cursor& cursor) = 0;   // counts, sizes, indexes, handles
  virtual double real(Cursor& cursor) = 0;
};

// SbOpen's part widths: each "p" or "P" is followed by a width. Fills
// `widths` in order and returns how many were read, or -1 when the value
// holds more widths than `widths` has room for.
std::int32_t scan_part_widths(Cursor cursor, NumberReader& reader, std::span<std::int32_t> widths);

// The most parts SbOpen takes; a larger or negative count would wrap the size
// of the bar set it allocates.
inline constexpr std::int32_t kMaxParts = 255;

// What one TbCtrlSize value sets. A letter that does not occur leaves its
// setting as it was.
struct ControlSettings {
  static constexpr std::size_t kClassNameSize = 64;

  bool has_class_name = false;
  char class_name[kClassNameSize] = {};  // NUL-terminated, at most 63 bytes
  bool has_width = false;
  std::int32_t width = 0;
  bool has_height = false;
  std::int32_t height = 0;
  bool has_style = false;
  std::uint32_t style = 0;
  bool has_ex_style = false;
  std::uint32_t ex_style = 0;
  bool has_font = false;
  std::int32_t font_number = 0;  // the host's font number; the handler looks up its handle
};

// The host window's text measures that sizes are given in.
struct TextMeasures {
  std::int32_t average_char_width = 0;
  std::int32_t line_height = 0;
};

// TbCtrlSize: "+" class name (the rest), "d" height in lines, "e" extended
// style, "f" font number, "s" style, "v" divisor, "w" width in characters.
// Advances `cursor` as the readers do.
ControlSettings scan_control_settings(Cursor& cursor, NumberReader& reader, TextMeasures measures);

// A size in lines or characters: the product truncated, then divided without
// sign. A divisor of 0 counts as 1; a real that is not finite or does not fit
// an int counts as 0.
std::int32_t scaled_size(double real, std::int32_t unit, std::int32_t divisor);

// TbItemSize: "d" lines of height, "w" characters of width.
struct ItemSize {
  bool has_width = false;
  std::int32_t width = 0;
  bool has_height = false;
  std::int32_t height = 0;
};
ItemSize scan_item_size(Cursor cursor, NumberReader& reader, TextMeasures measures);

// TbBarMsg: one window message described by letters.
enum class ParamSource {
  kNumber,           // the number in `value`
  kCallRecord,       // "b": the call record's address
  kFurtherArgument,  // "d": the further argument, NUL-terminated for the call
  kTextResult,       // "r": the text result buffer
  kTextCharacters,   // "s": the text descriptor's characters
};
enum class WParamSource { kNumber, kTextCapacity };
enum class ResultKind { kPlain, kTextLength, kAlternative, kTextPointer };

struct MessageRequest {
  std::uint32_t message = 0;
  WParamSource wparam_source = WParamSource::kNumber;
  std::int32_t wparam = 0;
  ParamSource lparam_source = ParamSource::kNumber;
  std::int32_t lparam = 0;
  std::int32_t window = 0;  // 0: the bar set's current child
  ResultKind result = ResultKind::kPlain;
};

MessageRequest scan_message(Cursor cursor, NumberReader& reader);

}  // namespace winbars
