// Deterministic text metrics from the built-in advance tables.
#include <strings.h>

#include <cstring>

#include "platform/win/internal.h"

namespace twwin::detail {
namespace {

// There are three tables, indexed by the Face enum value; face_for's loop bound and the assert
// both depend on that count.
constexpr FaceTable kFaceTables[] = {
#include "platform/win/font_tables.inc"
};
static_assert(sizeof(kFaceTables) / sizeof(kFaceTables[0]) == 3);

// Rounds a * b / c to the nearest integer for non-negative values.
int scale_round(long long a, long long b, long long c) {
  // Doubling the numerator and adding c before dividing by 2c rounds halves up: 5 * 3 / 2 = 7.5
  // gives (30 + 2) / 4 = 8.
  return static_cast<int>((2 * a * b + c) / (2 * c));
}

}  // namespace

const FaceTable& face_table(Face face) { return kFaceTables[static_cast<int>(face)]; }

Face face_for(const char* face_name, BYTE pitch_and_family) {
  for (int i = 0; i < 3; ++i) {
    // A face name matches a table name regardless of case and wins over any pitch or family bits;
    // a null name skips to those bits.
    if (face_name != nullptr && strcasecmp(face_name, kFaceTables[i].name) == 0) {
      return static_cast<Face>(i);
    }
  }
  // The low two bits are the pitch and the high four the family; fixed pitch or the modern family
  // means monospace.
  if ((pitch_and_family & 0x03) == FIXED_PITCH || (pitch_and_family & 0xF0) == FF_MODERN) {
    return Face::kMonospace;
  }
  if ((pitch_and_family & 0xF0) == FF_ROMAN) return Face::kSerif;
  return Face::kSans;
}

int em_for_height(Face face, LONG height) {
  constexpr int kDefaultEm = 13;
  constexpr long long kLargestEm = 16384;  // keeps every sum of advances in range
  if (height == 0) return kDefaultEm;
  // A negative height is the em itself; a positive one is a cell height, scaled by units per em
  // over ascender minus descender.
  long long em = -static_cast<long long>(height);
  if (height > 0) {
    const FaceTable& t = face_table(face);
    em = scale_round(height, t.units_per_em, t.ascender - t.descender);
  }
  // A height of -1000000000 becomes em 1000000000 and is cut to 16384.
  return static_cast<int>(em > kLargestEm ? kLargestEm : em);
}

int char_advance(Face face, int em, unsigned char byte) {
  const FaceTable& t = face_table(face);
  // Each byte's advance is rounded on its own, so a text's width is the exact sum of its
  // characters.
  return scale_round(t.advance[byte], em, t.units_per_em);
}

int text_width(Face face, int em, const char* text, int count) {
  long long width = 0;
  for (int i = 0; i < count; ++i)
    width += char_advance(face, em, static_cast<unsigned char>(text[i]));
  // Summing in long long lets the result be clamped to INT32_MAX rather than wrap.
  return width > INT32_MAX ? INT32_MAX : static_cast<int>(width);
}

int font_ascent(Face face, int em) {
  const FaceTable& t = face_table(face);
  return scale_round(t.ascender, em, t.units_per_em);
}

int font_descent(Face face, int em) {
  const FaceTable& t = face_table(face);
  return scale_round(-t.descender, em, t.units_per_em);
}

}  // namespace twwin::detail
