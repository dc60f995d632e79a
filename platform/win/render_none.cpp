// Builds without cairo (the 32-bit build) have no renderer: windows still
// paint into display lists, but nothing turns those into pixels.
#include "platform/win/internal.h"

namespace twwin {

bool render_available() { return false; }

bool play_display_list(const std::vector<DrawItem>& /*items*/, int /*width*/, int /*height*/,
                       std::vector<std::uint32_t>* /*pixels*/) {
  return false;
}

bool write_png(const std::vector<std::uint32_t>& /*pixels*/, int /*width*/, int /*height*/,
               const std::string& /*path*/, std::string* error) {
  if (error != nullptr) *error = "this build cannot render: it was made without cairo";
  return false;
}

}  // namespace twwin
