// Display-list items as JSON, for records that outlive the process (the file
// printer's job records).
#include <cstdio>

#include "platform/win/internal.h"

namespace twwin {
namespace {

// Indexed by the DrawKind value in to_json, so its order follows the enum's.
constexpr const char* kKindNames[] = {"text", "fill", "rectangle", "line", "blit"};

std::string rect_json(const RECT& r) {
  char buf[64];
  // Four ints need at most 11 characters each, plus brackets and commas, which fits in 64 bytes.
  std::snprintf(buf, sizeof buf, "[%d,%d,%d,%d]", r.left, r.top, r.right, r.bottom);
  return buf;
}

std::string point_json(const POINT& p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "[%d,%d]", p.x, p.y);
  return buf;
}

std::string color_json(COLORREF c) {
  char buf[16];
  // Writes the colour as six quoted hex digits in red, green, blue order. RGB(255,128,0) gives
  // "ff8000".
  std::snprintf(buf, sizeof buf, "\"%02x%02x%02x\"", GetRValue(c), GetGValue(c), GetBValue(c));
  return buf;
}

}  // namespace

// Every item gets kind and rect. The switch adds the fields of its kind, and corners and clip
// follow only when they are set.
std::string to_json(const DrawItem& item) {
  std::string out = "{\"kind\":\"";
  out += kKindNames[static_cast<int>(item.kind)];
  out += "\",\"rect\":" + rect_json(item.rect);
  switch (item.kind) {
    case DrawKind::kText: {
      out += ",\"origin\":" + point_json(item.origin);
      // at is the text position built from text_left and text_top, written next to origin.
      out += ",\"at\":" + point_json(POINT{item.text_left, item.text_top});
      out += ",\"text\":" + detail::json_text(item.text);
      out += ",\"font\":{\"face\":" + detail::json_text(item.font.face) +
             ",\"height\":" + std::to_string(item.font.height) +
             ",\"weight\":" + std::to_string(item.font.weight) +
             (item.font.italic ? ",\"italic\":true" : "") +
             (item.font.underline ? ",\"underline\":true" : "") + "}";
      out += ",\"color\":" + color_json(item.text_color);
      // A transparent background mode is written as null instead of a colour.
      out += ",\"background\":" +
             (item.bk_mode == TRANSPARENT ? std::string("null") : color_json(item.bk_color));
      out += ",\"align\":" + std::to_string(item.align);
      out += ",\"options\":" + std::to_string(item.options);
      break;
    }
    case DrawKind::kFill:
      out += ",\"color\":" + color_json(item.fill_color);
      break;
    case DrawKind::kRectangle:
      out += ",\"pen\":" +
             (item.pen_style == PS_NULL ? std::string("null") : color_json(item.pen_color));
      out += ",\"penWidth\":" + std::to_string(item.pen_width);
      out += ",\"brush\":" + (item.null_brush ? std::string("null") : color_json(item.fill_color));
      break;
    case DrawKind::kLine:
      out += ",\"from\":" + point_json(item.from) + ",\"to\":" + point_json(item.to);
      out += ",\"pen\":" +
             (item.pen_style == PS_NULL ? std::string("null") : color_json(item.pen_color));
      out += ",\"penWidth\":" + std::to_string(item.pen_width);
      break;
    case DrawKind::kBlit:
      out += ",\"src\":" + rect_json(item.src);
      // Only the source bitmap's width and height are recorded, not its pixels.
      if (item.source) {
        out += ",\"source\":[" + std::to_string(item.source->width) + "," +
               std::to_string(item.source->height) + "]";
      }
      break;
  }
  if (item.quad) {
    out += ",\"corners\":[";
    // The four corners are written as one array of points.
    for (int i = 0; i < 4; ++i) out += (i > 0 ? "," : "") + point_json(item.corners[i]);
    out += "]";
  }
  if (item.clipped) out += ",\"clip\":" + rect_json(item.clip);
  return out + "}";
}

}  // namespace twwin
