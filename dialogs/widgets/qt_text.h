// The dialog programs keep their texts in the locale's encoding, as their
// files do; Qt's widgets take and give QString.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace dialogs {

inline QString qt_text(std::string_view text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string local_text(const QString& text) { return text.toLocal8Bit().toStdString(); }

}  // namespace dialogs
