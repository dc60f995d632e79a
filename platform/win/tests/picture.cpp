/*
 * Reads PNG files through cairo into Picture values of 0xRRGGBB pixels, and compares a rendered
 * picture with a golden one. The comparison flags a pixel when any of its three channels differs
 * by more than 64, and fails when more than one pixel in 2000 is flagged; only then does it write
 * a diff image, with flagged pixels in red over a half-brightness copy. With TWWIN_UPDATE_GOLDEN
 * set in the environment, the rendered file first overwrites the golden one, so the comparison
 * that follows reads the same picture twice.
 */
#include "platform/win/tests/picture.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace twwin::wintest {

// On failure out is left as it was. cairo returns an error surface rather than null, so the
// destroy below runs on every path.
bool read_picture(const std::string& path, Picture& out) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  const bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
  if (ok) {
    out.width = cairo_image_surface_get_width(s);
    out.height = cairo_image_surface_get_height(s);
    out.pixels.clear();
    const unsigned char* data = cairo_image_surface_get_data(s);
    // The stride is in bytes and can exceed width * 4, so each row is found from the stride, not
    // from the width.
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < out.height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      // Masking with 0xFFFFFF drops the top byte of each 32-bit pixel, leaving red, green and blue
      // as 0xRRGGBB.
      for (int x = 0; x < out.width; ++x) out.pixels.push_back(row[x] & 0xFFFFFF);
    }
  }
  cairo_surface_destroy(s);
  return ok;
}

::testing::AssertionResult matches_golden(const std::string& rendered, const std::string& golden,
                                          const std::string& diff) {
  if (std::getenv("TWWIN_UPDATE_GOLDEN") != nullptr)
    std::filesystem::copy_file(rendered, golden, std::filesystem::copy_options::overwrite_existing);
  Picture got, want;
  if (!read_picture(rendered, got))
    return ::testing::AssertionFailure() << "cannot read " << rendered;
  if (!read_picture(golden, want)) return ::testing::AssertionFailure() << "cannot read " << golden;
  if (got.width != want.width || got.height != want.height)
    return ::testing::AssertionFailure()
           << rendered << " is " << got.width << "x" << got.height << ", " << golden << " is "
           << want.width << "x" << want.height;
  // The diff picture has the size of the rendered one; the size check above ensures both pictures
  // agree.
  cairo_surface_t* marked = cairo_image_surface_create(CAIRO_FORMAT_RGB24, got.width, got.height);
  auto* marked_data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(marked));
  // The stride is divided by 4 so that rows can be indexed in 32-bit pixels.
  const int marked_stride = cairo_image_surface_get_stride(marked) / 4;
  int off = 0;
  for (int y = 0; y < got.height; ++y) {
    for (int x = 0; x < got.width; ++x) {
      const std::uint32_t a = got.at(x, y), b = want.at(x, y);
      int worst = 0;
      // worst is the largest of the blue, green and red differences. For example, 0x102030 against
      // 0x10A030 differs by 0x80 = 128 in green, which is over 64, so the pixel counts as off.
      for (const int shift : {0, 8, 16}) {
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 255) -
                                         static_cast<int>((b >> shift) & 255)));
      }
      const bool bad = worst > 64;
      off += bad;
      // Masking with 0xFEFEFE before the shift halves each channel without a bit crossing into its
      // neighbour: 0xFFFFFF becomes 0x7F7F7F.
      marked_data[y * marked_stride + x] = bad ? 0xFF0000 : (a & 0xFEFEFE) >> 1;
    }
  }
  // cairo must be told that the pixel data was written directly before the surface is saved.
  cairo_surface_mark_dirty(marked);
  // The integer division rounds down. An 800 x 600 picture allows 240 differing pixels; one under
  // 2000 pixels allows none.
  const int allowed = got.width * got.height / 2000;  // 0.05 %
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  if (off > allowed) {
    // The diff file is written only when the comparison fails.
    cairo_surface_write_to_png(marked, diff.c_str());
    result = ::testing::AssertionFailure()
             << off << " pixels differ from " << golden << "; differences in red: " << diff;
  }
  cairo_surface_destroy(marked);
  return result;
}

}  // namespace twwin::wintest
