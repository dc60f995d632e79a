// Rendering with cairo: windows paint through their own procedures into one
// display list, which is then played onto an image and written as PNG.
#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/win/cairo_play.h"
#include "platform/win/cp1252.h"
#include "platform/win/internal.h"

namespace twwin {
namespace detail {
namespace {

// Maps the layer's face classes to DejaVu families. kSans and any other value fall through to
// DejaVu Sans.
const char* family_of(Face face) {
  switch (face) {
    case Face::kSerif:
      return "DejaVu Serif";
    case Face::kMonospace:
      return "DejaVu Sans Mono";
    case Face::kSans:
      break;
  }
  return "DejaVu Sans";
}

// Scales COLORREF channels from 0-255 to cairo's 0-1 range.
void set_color(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Adds a path only; callers set the colour and then fill or stroke. A quad follows its four
// corners in order, and anything else uses rect.
void path_rect(cairo_t* cr, const DrawItem& item) {
  if (item.quad) {
    cairo_move_to(cr, item.corners[0].x, item.corners[0].y);
    for (int i = 1; i < 4; ++i) cairo_line_to(cr, item.corners[i].x, item.corners[i].y);
    cairo_close_path(cr);
  } else {
    cairo_rectangle(cr, item.rect.left, item.rect.top, item.rect.right - item.rect.left,
                    item.rect.bottom - item.rect.top);
  }
}

// Encodes one code point into out and returns the byte count (1 to 3). Nothing is terminated here.
// 0xE9 becomes 0xC3 0xA9, and codes from 0x800 up take the three-byte form.
int utf8(std::uint32_t code, char* out) {
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (code >> 12));
  out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (code & 0x3F));
  return 3;
}

// Declared ahead because bitmap_surface, reached from play_blit, replays a bitmap's own display
// list.
void play(cairo_t* cr, const std::vector<DrawItem>& items, FaceNames faces);

void play_text(cairo_t* cr, const DrawItem& item, FaceNames faces) {
  // face is needed even when the font is used by name, because its ascent places the baseline.
  const Face face = face_for(item.font.face.c_str(), item.font.pitch_and_family);
  const int em = item.font.height;
  // An opaque background fills the item's rect or quad before any text is drawn.
  if (item.bk_mode == OPAQUE) {
    set_color(cr, item.bk_color);
    path_rect(cr, item);
    cairo_fill(cr);
  }
  // Only kAsNamed with a non-empty face name uses that name; otherwise the DejaVu family of the
  // face class is used.
  const char* family = faces == FaceNames::kAsNamed && !item.font.face.empty()
                           ? item.font.face.c_str()
                           : family_of(face);
  cairo_select_font_face(
      cr, family, item.font.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
      item.font.weight >= 600 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, em);
  set_color(cr, item.text_color);
  // text_top is the top of the text cell; the baseline sits one ascent below it.
  const double baseline = item.text_top + font_ascent(face, em);
  double x = item.text_left;
  if (faces == FaceNames::kAsNamed) {
    // The named face has advances of its own: the run is drawn whole and
    // narrowed or widened to the width the layer measured, so it starts and
    // ends where the display list says and stays one word on paper.
    std::string run;
    for (const char ch : item.text) {
      const std::uint32_t code = cp1252_to_unicode(static_cast<unsigned char>(ch));
      // Characters that cp1252_to_unicode maps to 0 are left out of the run.
      if (code == 0) continue;
      char buf[4] = {};
      run.append(buf, static_cast<std::size_t>(utf8(code, buf)));
    }
    // x becomes the run's end as the layer measured it. Advances past the end of the text are
    // ignored.
    for (std::size_t i = 0; i < item.text.size() && i < item.advances.size(); ++i) {
      x += item.advances[i];
    }
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, run.c_str(), &extents);
    // The scale is undone by the restore, so the underline below is drawn unscaled.
    cairo_save(cr);
    cairo_translate(cr, item.text_left, baseline);
    // Scaling is skipped when cairo gives no width or the measured width is zero. For example, a
    // measured 50 against a cairo advance of 40 gives a horizontal scale of 1.25.
    if (extents.x_advance > 0 && x > item.text_left) {
      cairo_scale(cr, (x - item.text_left) / extents.x_advance, 1);
    }
    cairo_move_to(cr, 0, 0);
    cairo_show_text(cr, run.c_str());
    cairo_restore(cr);
  } else {
    for (std::size_t i = 0; i < item.text.size(); ++i) {
      const std::uint32_t code = cp1252_to_unicode(static_cast<unsigned char>(item.text[i]));
      // Spaces and unmapped characters draw nothing but still move x by their advance.
      if (code != 0 && code != ' ') {
        char buf[4] = {};
        buf[utf8(code, buf)] = '\0';
        // Each glyph starts exactly at the layer's advance.
        cairo_move_to(cr, x, baseline);
        cairo_show_text(cr, buf);
      }
      // Missing advances count as 0, so glyphs past the advances all start at the last position.
      x += i < item.advances.size() ? item.advances[i] : 0;
    }
  }
  if (item.font.underline) {
    // A one-pixel bar one pixel below the baseline, from text_left to x. In both branches, x ends
    // at the run's measured end.
    cairo_rectangle(cr, item.text_left, baseline + 1, x - item.text_left, 1);
    cairo_fill(cr);
  }
}

void play_rectangle(cairo_t* cr, const DrawItem& item) {
  // The brush fill comes first, so the border paints over it.
  if (!item.null_brush) {
    set_color(cr, item.fill_color);
    path_rect(cr, item);
    cairo_fill(cr);
  }
  if (item.pen_style == PS_NULL) return;
  set_color(cr, item.pen_color);
  const int pw = item.pen_width;
  if (item.quad) {
    // A quad border is stroked, so the pen straddles the corner path.
    path_rect(cr, item);
    cairo_set_line_width(cr, pw);
    cairo_stroke(cr);
    return;
  }
  const RECT& r = item.rect;
  const double w = r.right - r.left;
  const double h = r.bottom - r.top;
  // A rectangle border is four filled bands inside rect, each as thick as the pen but no thicker
  // than the rect. A 10x4 rect with pen 3 gets top and bottom bands of 3 that overlap and fill it.
  // Filling keeps each edge on whole pixels.
  cairo_rectangle(cr, r.left, r.top, w, std::min<double>(pw, h));
  cairo_rectangle(cr, r.left, r.bottom - std::min<double>(pw, h), w, std::min<double>(pw, h));
  cairo_rectangle(cr, r.left, r.top, std::min<double>(pw, w), h);
  cairo_rectangle(cr, r.right - std::min<double>(pw, w), r.top, std::min<double>(pw, w), h);
  cairo_fill(cr);
}

void play_line(cairo_t* cr, const DrawItem& item) {
  if (item.pen_style == PS_NULL) return;
  set_color(cr, item.pen_color);
  cairo_set_line_width(cr, item.pen_width);
  // Butt caps end the stroke exactly at the end point, so the end pixel stays uncovered.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  // Lines cover the pixels from their start up to, not including, their end.
  const double half = item.pen_width % 2 == 1 ? 0.5 : 0.0;
  double x0 = item.from.x, y0 = item.from.y, x1 = item.to.x, y1 = item.to.y;
  if (y0 == y1) {
    y0 += half;
    y1 += half;
  } else if (x0 == x1) {
    x0 += half;
    x1 += half;
  } else {
    // Diagonals shift both ends by half a pixel, whatever the pen width.
    x0 += 0.5;
    y0 += 0.5;
    x1 += 0.5;
    y1 += 0.5;
  }
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

cairo_surface_t* bitmap_surface(const BitmapImage& image, FaceNames faces) {
  // The surface is returned even when creation failed; the caller checks its status and destroys
  // it either way.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return s;
  // cairo requires a flush before its data is written directly and mark_dirty afterwards.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(stride) * y);
    for (int x = 0; x < image.width; ++x) {
      // Rows are addressed through the stride, which may exceed width*4; the top byte is cleared.
      row[x] = image.pixels[static_cast<std::size_t>(y) * image.width + x] & 0xFFFFFF;
    }
  }
  cairo_surface_mark_dirty(s);
  // Drawing recorded on the bitmap itself is replayed over its pixels, using the same face mode.
  if (!image.drawn.empty()) {
    cairo_t* cr = cairo_create(s);
    play(cr, image.drawn, faces);
    cairo_destroy(cr);
  }
  return s;
}

void play_blit(cairo_t* cr, const DrawItem& item, FaceNames faces) {
  // An empty source or a zero-sized rectangle draws nothing, which also keeps the scale below from
  // dividing by zero.
  if (!item.source || item.source->width <= 0 || item.source->height <= 0) return;
  const int sw = item.src.right - item.src.left;
  const int sh = item.src.bottom - item.src.top;
  const int dw = item.rect.right - item.rect.left;
  const int dh = item.rect.bottom - item.rect.top;
  if (sw == 0 || sh == 0 || dw == 0 || dh == 0) return;
  cairo_surface_t* s = bitmap_surface(*item.source, faces);
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_rectangle(cr, item.rect.left, item.rect.top, dw, dh);
    // This clip and the transform below are undone by the save/restore that play puts around each
    // item.
    cairo_clip(cr);
    cairo_translate(cr, item.rect.left, item.rect.top);
    // For example, a 10x10 source rect drawn into a 20x20 destination scales by 2 on both axes.
    cairo_scale(cr, static_cast<double>(dw) / sw, static_cast<double>(dh) / sh);
    // Offsetting by -src.left, -src.top puts the source rect's corner at the destination origin.
    cairo_set_source_surface(cr, s, -item.src.left, -item.src.top);
    // Nearest filtering keeps scaled pixels hard-edged.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
  }
  cairo_surface_destroy(s);
}

void play(cairo_t* cr, const std::vector<DrawItem>& items, FaceNames faces) {
  // Shapes are drawn without antialiasing. Text gets gray antialiasing with hinting and hinted
  // metrics off, so glyph sizes follow the font size rather than the pixel grid.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, fo);
  cairo_font_options_destroy(fo);
  for (const DrawItem& item : items) {
    // Each item gets its own save/restore, so clips, transforms and sources never carry over to
    // the next item.
    cairo_save(cr);
    if (item.clipped) {
      cairo_rectangle(cr, item.clip.left, item.clip.top, item.clip.right - item.clip.left,
                      item.clip.bottom - item.clip.top);
      cairo_clip(cr);
    }
    switch (item.kind) {
      case DrawKind::kText:
        play_text(cr, item, faces);
        break;
      case DrawKind::kFill:
        set_color(cr, item.fill_color);
        path_rect(cr, item);
        cairo_fill(cr);
        break;
      case DrawKind::kRectangle:
        play_rectangle(cr, item);
        break;
      case DrawKind::kLine:
        play_line(cr, item);
        break;
      case DrawKind::kBlit:
        play_blit(cr, item, faces);
        break;
    }
    cairo_restore(cr);
  }
}

}  // namespace

// Makes play reachable from outside the anonymous namespace.
void play_items(cairo_t* cr, const std::vector<DrawItem>& items, FaceNames faces) {
  play(cr, items, faces);
}

}  // namespace detail

using namespace detail;

// This build always has cairo, so rendering is always offered.
bool render_available() { return true; }

bool play_display_list(const std::vector<DrawItem>& items, int width, int height,
                       std::vector<std::uint32_t>* pixels) {
  // Sizes above 16384 in either direction are refused, as is a null output vector.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || pixels == nullptr) {
    return false;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  // The image starts filled with the system background colour.
  set_color(cr, GetSysColor(COLOR_BACKGROUND));
  cairo_paint(cr);
  // Text is placed by the layer's measured advances, so glyphs land where the layer put them.
  play(cr, items, FaceNames::kMeasured);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // pixels is resized to width*height and filled row-major. Each word holds cairo's red, green and
  // blue in its low three bytes, with the top byte cleared.
  pixels->resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(stride) * y);
    for (int x = 0; x < width; ++x) {
      (*pixels)[static_cast<std::size_t>(y) * width + x] = row[x] & 0xFFFFFF;
    }
  }
  cairo_surface_destroy(surface);
  return true;
}

bool write_png(const std::vector<std::uint32_t>& pixels, int width, int height,
               const std::string& path, std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  // pixels must hold exactly width*height words; anything else fails with a message.
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height) {
    return fail("the picture has no pixels");
  }
  // The PNG surface needs cairo's row stride, so rows are copied into a padded buffer.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
  std::vector<unsigned char> data(static_cast<std::size_t>(stride) * height);
  for (int y = 0; y < height; ++y) {
    std::memcpy(data.data() + static_cast<std::size_t>(stride) * y,
                pixels.data() + static_cast<std::size_t>(y) * width,
                static_cast<std::size_t>(width) * 4);
  }
  // The surface borrows data, so it is destroyed before data goes out of scope.
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(data.data(), CAIRO_FORMAT_RGB24, width, height, stride);
  const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    // When error is given, it receives the path and cairo's status text; on success it is left
    // untouched.
    return fail("cannot write " + path + ": " + cairo_status_to_string(status));
  }
  return true;
}

}  // namespace twwin
