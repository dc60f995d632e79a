// Bitmap resources built in memory: the headers the decoder refuses, and the
// corners the fixture bitmaps do not reach.
#include <gtest/gtest.h>

#include <functional>

#include "platform/peres/peres.h"

namespace peres {
namespace {

// Dib builds a little-endian bitmap with a BITMAPINFOHEADER-style header, then any masks, zero
// padding up to header_size, the palette and the pixels. The defaults describe a 2 x 2, 8-bit,
// uncompressed image.
struct Dib {
  std::uint32_t header_size = 40;
  std::int32_t width = 2;
  std::int32_t height = 2;
  std::uint16_t planes = 1;
  std::uint16_t bits = 8;
  std::uint32_t compression = kBiRgb;
  std::uint32_t colours_used = 0;
  std::vector<std::uint32_t> masks;    // after the 40 bytes (inside a longer header)
  std::vector<std::uint32_t> palette;  // 0xRRGGBB
  std::vector<std::uint8_t> pixels;

  // Masks are written before the padding, so in a 124-byte header they fill its first bytes after
  // the 40. With a 40-byte header, three masks take 12 bytes past it, no padding is added, and the
  // masks sit just before the palette.
  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> out;
    auto put = [&out](std::uint32_t v, int size) {
      for (int i = 0; i < size; ++i) out.push_back((v >> (8 * i)) & 0xFF);
    };
    put(header_size, 4);
    put(static_cast<std::uint32_t>(width), 4);
    put(static_cast<std::uint32_t>(height), 4);
    put(planes, 2);
    put(bits, 2);
    put(compression, 4);
    put(0, 4);  // image size
    put(0, 4);  // resolution
    // The vertical resolution. Below come colours_used and then the important-colour count, left
    // at zero.
    put(0, 4);
    put(colours_used, 4);
    put(0, 4);
    for (const std::uint32_t m : masks) put(m, 4);
    while (out.size() < header_size) out.push_back(0);
    for (const std::uint32_t c : palette) put(c, 4);  // B, G, R, 0 in memory order
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
  }
};

// A valid 2 x 2, 8-bit bitmap with a 2-colour palette.
Dib small_indexed() {
  // Rows of 8-bit pixels are padded to 4 bytes, so two rows of two pixels take 8 bytes. Each row
  // is one pixel byte, a second pixel byte, then two bytes of padding.
  Dib d;
  d.colours_used = 2;
  d.palette = {0x000000, 0xFFFFFF};
  d.pixels = {1, 0, 0, 0, 0, 1, 0, 0};
  return d;
}

// Each case changes one field of a bitmap the assertion below shows to decode, so every refusal
// comes from that change alone. The error must be exactly the listed one.
TEST(PeresDecodeDib, RefusedHeaders) {
  struct Case {
    const char* what;
    std::function<void(Dib&)> change;
    Error expected;
  };
  const Case cases[] = {
      {"core header", [](Dib& d) { d.header_size = 12; }, Error::kUnsupported},
      {"two planes", [](Dib& d) { d.planes = 2; }, Error::kBadBitmap},
      {"zero width", [](Dib& d) { d.width = 0; }, Error::kBadBitmap},
      {"negative width", [](Dib& d) { d.width = -2; }, Error::kBadBitmap},
      {"zero height", [](Dib& d) { d.height = 0; }, Error::kBadBitmap},
      {"height without a positive form", [](Dib& d) { d.height = INT32_MIN; }, Error::kBadBitmap},
      {"2 bits", [](Dib& d) { d.bits = 2; }, Error::kUnsupported},
      {"0 bits", [](Dib& d) { d.bits = 0; }, Error::kUnsupported},
      {"64 bits", [](Dib& d) { d.bits = 64; }, Error::kUnsupported},
      {"run-length 8", [](Dib& d) { d.compression = 1; }, Error::kUnsupported},
      {"run-length 4", [](Dib& d) { d.compression = 2; }, Error::kUnsupported},
      {"embedded PNG", [](Dib& d) { d.compression = 5; }, Error::kUnsupported},
      {"bit fields on 8 bits", [](Dib& d) { d.compression = kBiBitfields; }, Error::kUnsupported},
      {"bit fields with a broken mask",
       [](Dib& d) {
         // The comma operator chains the assignments into one statement. The palette is cleared so
         // the pixel bytes follow the masks directly. 0xF801 sets bits 15..11 and bit 0, leaving a
         // gap.
         d.bits = 16, d.compression = kBiBitfields, d.masks = {0xF801, 0x07E0, 0x001E},
         d.palette.clear();
       },
       Error::kBadBitmap},
      {"bit fields that overlap",
       [](Dib& d) {
         // 0xFC00 covers bits 15..10 and 0x07E0 covers bits 10..5, so bit 10 is in both.
         d.bits = 16, d.compression = kBiBitfields, d.masks = {0xFC00, 0x07E0, 0x001F},
         d.palette.clear();
       },
       Error::kBadBitmap},
      {"16-bit mask wider than the pixel",
       [](Dib& d) {
         // 0x1F0000 sets bits 20..16, all above the 16 bits a pixel has.
         d.bits = 16, d.compression = kBiBitfields, d.masks = {0x1F0000, 0x07E0, 0x001F},
         d.palette.clear();
       },
       Error::kBadBitmap},
      {"bit fields cut off",
       [](Dib& d) {
         // With no palette and no pixels, the bytes end right after the 40-byte header, before the
         // masks a 16-bit bit-field bitmap needs.
         d.bits = 16, d.compression = kBiBitfields, d.palette.clear(), d.pixels.clear();
       },
       Error::kTruncated},
      {"more colours than the depth has", [](Dib& d) { d.bits = 1, d.colours_used = 3; },
       Error::kBadBitmap},
      {"palette cut off", [](Dib& d) { d.colours_used = 200, d.pixels.clear(); },
       Error::kTruncated},
      {"last pixel byte missing", [](Dib& d) { d.pixels.pop_back(); }, Error::kTruncated},
      {"rows far beyond the data", [](Dib& d) { d.width = 0x7FFFFFFF, d.height = 0x7FFFFFFF; },
       Error::kTruncated},
      {"top-down rows far beyond the data",
       [](Dib& d) { d.bits = 32, d.width = 0x7FFFFFFF, d.height = -0x7FFFFFFF; },
       Error::kTruncated},
  };
  // Confirms that the unchanged bitmap decodes, which every case below depends on.
  ASSERT_TRUE(decode_dib(small_indexed().bytes()));
  for (const Case& c : cases) {
    Dib d = small_indexed();
    c.change(d);
    const auto bitmap = decode_dib(d.bytes());
    EXPECT_EQ(bitmap.error(), c.expected) << c.what << ": " << error_text(bitmap.error());
  }
  // Empty input, and the first 30 bytes of a 40-byte header, are both kTruncated.
  EXPECT_EQ(decode_dib({}).error(), Error::kTruncated);
  const auto whole = small_indexed().bytes();
  EXPECT_EQ(decode_dib(std::span(whole).first(30)).error(), Error::kTruncated);
}

// Only two palette entries exist. Stored bottom row first, the bytes give the bottom row indexes 0
// and 7 and the top row 1 and 255. The output lists the top row first: index 1 is 0x0000FF, 255 is
// black, index 0 is 0x00FF00 and 7 is black.
TEST(PeresDecodeDib, IndexesPastAShortPaletteShowBlack) {
  Dib d = small_indexed();
  d.palette = {0x00FF00, 0x0000FF};
  d.pixels = {0, 7, 0, 0, 1, 255, 0, 0};  // bottom row first
  const auto bitmap = decode_dib(d.bytes());
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->pixels, (std::vector<std::uint32_t>{0x0000FF, 0, 0x00FF00, 0}));
}

TEST(PeresDecodeDib, MasksInsideALongerHeaderAndNarrowChannels) {
  // A version 5 header: the masks are part of it, none follow. Red has 3
  // bits, green 2, blue none: each channel widens to the full 0..255 range.
  Dib d;
  d.header_size = 124;
  d.bits = 32;
  d.width = 2;
  // A negative height stores rows top down; here there is a single row of two pixels.
  d.height = -1;
  d.compression = kBiBitfields;
  d.masks = {0x000000E0, 0x00000300, 0};
  // The first pixel is 0x3E0: red (bits 7..5) is 7 of 7 and green (bits 9..8) is 3 of 3, so
  // 0xFFFF00. The second is 0x180: red 4 and green 1, hence 0x92 and 0x55.
  d.pixels = {0xE0, 0x03, 0, 0, 0x80, 0x01, 0, 0};
  const auto bitmap = decode_dib(d.bytes());
  ASSERT_TRUE(bitmap) << error_text(bitmap.error());
  // 4 of 7 -> 146, 1 of 3 -> 85.
  EXPECT_EQ(bitmap->pixels, (std::vector<std::uint32_t>{0xFFFF00, 0x925500}));
}

}  // namespace
}  // namespace peres
