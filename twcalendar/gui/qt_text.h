// The calendar's controls are found by their id; its texts cross to Qt in
// the locale's encoding, as for every dialog program.
#pragma once

#include <QString>

#include "dialogs/widgets/qt_text.h"

namespace twcal {

inline QString id_name(int id) { return QString::number(id); }

using dialogs::qt_text;
// Widget text as the bytes a record holds; `before` is what the widget was
// filled from, whose bytes the unchanged parts keep.
inline std::string record_text(const QString& text, std::string_view before = {}) {
  return dialogs::local_text(text, before);
}

}  // namespace twcal
