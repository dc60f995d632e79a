// Builds without cairo make no PDF and find no font files.
#include "platform/win/print/printers.h"

namespace twwin::print {

bool make_pdf(const std::vector<std::vector<DrawItem>>& /*pages*/, int /*dpi*/,
              std::string* /*pdf*/, std::string* error) {
  *error = "this build cannot print drawn pages: it was made without cairo";
  return false;
}

bool font_file_for(const LOGFONTA& /*font*/, std::string* /*bytes*/) { return false; }

}  // namespace twwin::print
