// Device-independent bitmaps as bitmap resources store them: an info header,
// colour masks, a palette, then rows padded to 4 bytes, bottom row first
// unless the height is negative.
#include <bit>
#include <cstdlib>

#include "platform/peres/bytes.h"
#include "platform/peres/peres.h"

namespace peres {

using detail::fits;
using detail::u16_at;
using detail::u32_at;

namespace {

// With this header size the colour masks follow the header; longer headers hold them at offset 40
// themselves.
constexpr std::uint32_t kInfoHeaderSize = 40;

// The longer info headers keep the first 40 bytes and carry the masks
// themselves at offset 40.
bool known_header_size(std::uint32_t size) {
  // Any other header size is refused as unsupported before another field is read.
  return size == kInfoHeaderSize || size == 52 || size == 56 || size == 108 || size == 124;
}

// One colour channel of a packed pixel, widened to 8 bits.
class Channel {
 public:
  Channel() = default;
  // Example: mask 0x7C00 gives shift 10, 5 bits and max 31. A full 32-bit mask sets max directly,
  // since 1u << 32 would be undefined.
  explicit Channel(std::uint32_t mask)
      : mask_(mask),
        shift_(mask ? std::countr_zero(mask) : 0),
        bits_(std::popcount(mask)),
        max_(bits_ == 0 ? 0 : (bits_ >= 32 ? 0xFFFFFFFFu : (1u << bits_) - 1)) {}

  // A mask is one run of bits (or none).
  bool contiguous() const {
    // Shifted down to bit 0, a single run is 2^k − 1, and only such values share no bit with their
    // successor: 0x7C00 gives 0x1F & 0x20 = 0, while 0x5 gives 5 & 6 = 4.
    return mask_ == 0 || ((mask_ >> shift_) & ((mask_ >> shift_) + 1)) == 0;
  }
  std::uint32_t mask() const { return mask_; }

  std::uint32_t get(std::uint32_t pixel) const {
    if (bits_ == 0) return 0;
    const std::uint32_t v = (pixel & mask_) >> shift_;
    // Wider channels keep their top 8 bits; narrower ones are scaled to 0–255 with rounding: with
    // 5 bits, 16 gives (16·255 + 15) / 31 = 132 and 31 gives 255.
    if (bits_ >= 8) return v >> (bits_ - 8);
    return (v * 255 + max_ / 2) / max_;
  }

 private:
  std::uint32_t mask_ = 0;
  int shift_ = 0;
  int bits_ = 0;
  std::uint32_t max_ = 0;
};

}  // namespace

// Checks the header, picks the channel masks and palette, makes sure every row is present, then
// unpacks the rows into 0x00RRGGBB pixels stored top row first.
Result<Bitmap> decode_dib(std::span<const std::uint8_t> dib) {
  if (!fits(dib, 0, 4)) return Error::kTruncated;
  const std::uint32_t header_size = u32_at(dib, 0);
  if (!known_header_size(header_size)) return Error::kUnsupported;
  if (!fits(dib, 0, header_size)) return Error::kTruncated;

  const auto width = static_cast<std::int32_t>(u32_at(dib, 4));
  const auto raw_height = static_cast<std::int32_t>(u32_at(dib, 8));
  const std::uint16_t planes = u16_at(dib, 12);
  const std::uint16_t bits = u16_at(dib, 14);
  const std::uint32_t compression = u32_at(dib, 16);
  const std::uint32_t colours_used = u32_at(dib, 32);

  if (planes != 1) return Error::kBadBitmap;
  // INT32_MIN is refused because its negation below would overflow.
  if (width <= 0 || raw_height == 0 || raw_height == INT32_MIN) return Error::kBadBitmap;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return Error::kUnsupported;
  if (compression != kBiRgb && !(compression == kBiBitfields && (bits == 16 || bits == 32)))
    return Error::kUnsupported;

  const bool top_down = raw_height < 0;
  const auto height = static_cast<std::uint32_t>(top_down ? -raw_height : raw_height);

  std::uint64_t at = header_size;
  Channel red, green, blue;
  if (compression == kBiBitfields) {
    // Only a 40-byte header has at advanced past the masks; the longer headers already include
    // them.
    const std::uint64_t masks = header_size == kInfoHeaderSize ? at : kInfoHeaderSize;
    if (!fits(dib, masks, 12)) return Error::kTruncated;
    red = Channel(u32_at(dib, masks));
    green = Channel(u32_at(dib, masks + 4));
    blue = Channel(u32_at(dib, masks + 8));
    if (header_size == kInfoHeaderSize) at += 12;
    // A 16-bit pixel can only carry masks within its low 16 bits.
    const std::uint32_t limit = bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    for (const Channel* c : {&red, &green, &blue}) {
      if (!c->contiguous() || (c->mask() & ~limit) != 0) return Error::kBadBitmap;
    }
    if ((red.mask() & green.mask()) || (red.mask() & blue.mask()) || (green.mask() & blue.mask()))
      return Error::kBadBitmap;
  } else if (bits == 16) {
    red = Channel(0x7C00);
    green = Channel(0x03E0);
    blue = Channel(0x001F);
  } else {
    red = Channel(0xFF0000);
    green = Channel(0x00FF00);
    blue = Channel(0x0000FF);
  }

  // Indexed bitmaps use their palette; deeper ones may carry one that only
  // helps displays with few colours, which is skipped.
  std::uint32_t palette_size = colours_used;
  // Zero colours used means the full 2^bits palette, and more than that is refused; for 16 to 32
  // bits the stated palette is only skipped.
  if (bits <= 8) {
    const std::uint32_t most = 1u << bits;
    if (palette_size == 0) palette_size = most;
    if (palette_size > most) return Error::kBadBitmap;
  }
  if (!fits(dib, at, std::uint64_t{palette_size} * 4)) return Error::kTruncated;
  std::vector<std::uint32_t> palette;
  if (bits <= 8) {
    palette.resize(1u << bits, 0);  // indexes past the palette show black
    for (std::uint32_t i = 0; i < palette_size; ++i) {
      const auto p = static_cast<std::size_t>(at + 4 * i);
      // Palette entries are blue, green, red and one unused byte, repacked as 0x00RRGGBB.
      palette[i] = (std::uint32_t{dib[p + 2]} << 16) | (std::uint32_t{dib[p + 1]} << 8) | dib[p];
    }
  }
  at += std::uint64_t{palette_size} * 4;

  // Rows round up to whole 32-bit words: width 3 at 24 bits gives (72 + 31) / 32 × 4 = 12 bytes,
  // and width 10 at 1 bit gives 4.
  const std::uint64_t stride =
      (std::uint64_t{static_cast<std::uint32_t>(width)} * bits + 31) / 32 * 4;
  // Dividing the bytes left, rather than multiplying stride by height, cannot overflow.
  if (stride > (dib.size() - at) / height) return Error::kTruncated;  // height > 0 here

  Bitmap bitmap;
  bitmap.width = static_cast<std::uint32_t>(width);
  bitmap.height = height;
  bitmap.bit_count = bits;
  bitmap.pixels.resize(std::size_t{bitmap.width} * height);
  for (std::uint32_t row = 0; row < height; ++row) {
    // In a bottom-up bitmap the first stored row is the last one shown.
    const std::uint32_t y = top_down ? row : height - 1 - row;
    const std::uint8_t* src = dib.data() + at + stride * row;
    std::uint32_t* dst = bitmap.pixels.data() + std::size_t{y} * bitmap.width;
    for (std::uint32_t x = 0; x < bitmap.width; ++x) {
      std::uint32_t pixel = 0;
      switch (bits) {
        case 1:
          // The leftmost pixel sits in the highest bit of its byte; at 4 bits, it sits in the high
          // nibble.
          pixel = palette[(src[x / 8] >> (7 - x % 8)) & 1];
          break;
        case 4:
          pixel = palette[(src[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF];
          break;
        case 8:
          pixel = palette[src[x]];
          break;
        case 24:
          pixel = (std::uint32_t{src[3 * x + 2]} << 16) | (std::uint32_t{src[3 * x + 1]} << 8) |
                  src[3 * x];
          break;
        default: {
          const std::uint32_t packed = bits == 16 ? u16_at(std::span(src, 2 * (x + 1)), 2 * x)
                                                  : u32_at(std::span(src, 4 * (x + 1)), 4 * x);
          // Each channel comes out as 8 bits and lands in 0x00RRGGBB order.
          pixel = (red.get(packed) << 16) | (green.get(packed) << 8) | blue.get(packed);
        }
      }
      dst[x] = pixel;
    }
  }
  return bitmap;
}

}  // namespace peres
