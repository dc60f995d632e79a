// Conversions between the calendar's texts and Qt's: records and captions
// carry text in the locale's encoding, and controls are found by their id.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace twcal {

inline QString id_name(int id) { return QString::number(id); }

inline QString qt_text(std::string_view text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string record_text(const QString& text) { return text.toLocal8Bit().toStdString(); }

}  // namespace twcal
