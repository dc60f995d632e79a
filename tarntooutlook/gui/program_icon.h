// The reminder program's icon (resource 128), drawn rather than shipped as
// image files: a calendar leaf with a bell.
#pragma once

#include <QIcon>

namespace t2o::gui {

QIcon program_icon();

}  // namespace t2o::gui
