// The dialog programs keep their texts as bytes in the locale's character
// set, as their files do; Qt's widgets take and give QString. Bytes the set
// does not allow show as Windows-1252 characters and go back as the same
// bytes (see dialogs/text_bytes.h).
#pragma once

#include <QList>
#include <QString>
#include <string>
#include <string_view>

#include "dialogs/text_bytes.h"

namespace dialogs {

inline QString qt_text(std::string_view text) {
  const std::u32string chars = decode_text(text, locale_charset());
  return QString::fromUcs4(chars.data(), static_cast<qsizetype>(chars.size()));
}

// The bytes for a widget's text. `before` is what the widget was filled
// from: an unchanged text gives its bytes back exactly, and an edited one
// keeps the bytes of the parts the user did not touch.
inline std::string local_text(const QString& text, std::string_view before = {}) {
  const QList<uint> chars = text.toUcs4();
  return encode_edited_text(std::u32string(chars.begin(), chars.end()), before, locale_charset());
}

}  // namespace dialogs
