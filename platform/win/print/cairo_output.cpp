// Pages to PDF with cairo, and font files through fontconfig.
#include <cairo-pdf.h>
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/win/cairo_play.h"
#include "platform/win/print/printers.h"

namespace twwin::print {
namespace {

// Letter in PDF points.
constexpr double kPageWidthPt = 8.5 * 72;
// Every page is 612 by 792 points, whatever the drawing on it.
constexpr double kPageHeightPt = 11 * 72;

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  // cairo's write callback: the closure is the output string, and each chunk is appended as cairo
  // produces it, so the whole PDF builds up in memory.
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool make_pdf(const std::vector<std::vector<DrawItem>>& pages, int dpi, std::string* pdf,
              std::string* error) {
  pdf->clear();
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(append, pdf, kPageWidthPt, kPageHeightPt);
  cairo_t* cr = cairo_create(surface);
  for (const std::vector<DrawItem>& page : pages) {
    cairo_save(cr);
    // Drawings are in device pixels at dpi; scaling by 72 / dpi turns them into points, so at 300
    // dpi a 2550-pixel width becomes 612 points, and save and restore keep the scale from
    // compounding page after page.
    cairo_scale(cr, 72.0 / dpi, 72.0 / dpi);
    detail::play_items(cr, page, detail::FaceNames::kAsNamed);
    cairo_restore(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Finishing flushes the last output through append; drawing errors only show in the surface
  // status read after it.
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    *error = std::string("cannot make the PDF: ") + cairo_status_to_string(status);
    return false;
  }
  return true;
}

bool font_file_for(const LOGFONTA& font, std::string* bytes) {
  const std::string face(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
  FcPattern* pattern = FcPatternCreate();
  // An empty face name asks fontconfig for Sans instead.
  FcPatternAddString(pattern, FC_FAMILY,
                     reinterpret_cast<const FcChar8*>(face.empty() ? "Sans" : face.c_str()));
  if (font.lfWeight >= FW_BOLD) FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
  if (font.lfItalic != 0) FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // FcFontMatch returns the closest installed font, which need not be of the family asked for.
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  FcChar8* file = nullptr;
  std::string path;
  if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    // The path is copied before match is destroyed, because file points into match.
    path = reinterpret_cast<const char*>(file);
  }
  if (match != nullptr) FcPatternDestroy(match);
  if (path.empty()) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace twwin::print
