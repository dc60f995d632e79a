// The printer status bits a CUPS or IPP printer's state and reasons stand for.
#include <array>
#include <utility>

#include "platform/win/print/print.h"
#include "platform/win/print/printers.h"

namespace twwin::print {
namespace {

// Reasons by their keyword without the severity suffix.
constexpr std::array<std::pair<std::string_view, DWORD>, 12> kReasonBits{{
    {"paused", PRINTER_STATUS_PAUSED},
    {"media-jam", PRINTER_STATUS_PAPER_JAM},
    {"media-empty", PRINTER_STATUS_PAPER_OUT},
    {"media-needed", PRINTER_STATUS_PAPER_OUT},
    {"offline", PRINTER_STATUS_OFFLINE},
    {"output-area-full", PRINTER_STATUS_OUTPUT_BIN_FULL},
    {"toner-low", PRINTER_STATUS_TONER_LOW},
    {"marker-supply-low", PRINTER_STATUS_TONER_LOW},
    {"toner-empty", PRINTER_STATUS_NO_TONER},
    {"marker-supply-empty", PRINTER_STATUS_NO_TONER},
    {"door-open", PRINTER_STATUS_DOOR_OPEN},
    {"cover-open", PRINTER_STATUS_DOOR_OPEN},
}};

// The string must be strictly longer than the suffix, so a bare "-error" is not stripped down to
// nothing.
bool strip_suffix(std::string_view* s, std::string_view suffix) {
  if (s->size() <= suffix.size() || s->substr(s->size() - suffix.size()) != suffix) return false;
  s->remove_suffix(suffix.size());
  return true;
}

}  // namespace

DWORD status_from_ipp(int state, const std::vector<std::string>& reasons) {
  DWORD bits = 0;
  if (state == kIppStateStopped) bits |= PRINTER_STATUS_PAUSED;
  if (state == kIppStateProcessing) bits |= PRINTER_STATUS_PRINTING;
  for (const std::string& reason : reasons) {
    std::string_view base = reason;
    // At most one suffix is removed: "-error" first, else "-warning", else "-report". For example,
    // "media-jam-error" becomes "media-jam" and sets PAPER_JAM.
    const bool is_error = strip_suffix(&base, "-error");
    if (!is_error && !strip_suffix(&base, "-warning")) strip_suffix(&base, "-report");
    bool known = false;
    // The whole table is scanned without stopping early. Several keywords share a bit, such as
    // "door-open" and "cover-open".
    for (const auto& [keyword, bit] : kReasonBits) {
      if (base == keyword) {
        bits |= bit;
        known = true;
      }
    }
    // An unknown reason sets the generic error bit only when it carried "-error". An unknown
    // warning, report or unsuffixed reason adds nothing.
    if (!known && is_error) bits |= PRINTER_STATUS_ERROR;
  }
  return bits;
}

}  // namespace twwin::print
