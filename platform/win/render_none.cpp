// Builds without cairo (the 32-bit build) have no renderer.
#include "platform/win/internal.h"

namespace twwin {

bool render_available() { return false; }

bool render_png(HWND /*hwnd*/, const std::string& /*path*/, std::string* error) {
  if (error != nullptr) *error = "this build cannot render: it was made without cairo";
  return false;
}

}  // namespace twwin
