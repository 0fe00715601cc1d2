#pragma once
// The core's UTF-16 text and Qt's QString hold the same code units; these convert at the
// boundary without going through any other encoding.
#include <QString>
#include <string>

namespace koropon {

inline QString ToQString(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::u16string ToU16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

}  // namespace koropon
