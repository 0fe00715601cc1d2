#include "folders/clipboard_rule.h"

#include "text/path_text.h"

namespace koropon {

std::u16string ClipboardFolder(const std::u16string& clipboard_text, char16_t separator) {
  std::u16string text;
  text.reserve(clipboard_text.size());
  for (char16_t c : clipboard_text)
    if (c != u'"') text.push_back(c);
  // A dot after the last separator marks the last segment as a file name.
  const auto p = static_cast<std::size_t>(FindLast(text, std::u16string(1, separator)));
  if (text.find(u'.', p) != std::u16string::npos) return ParentPath(text, separator);
  return text;
}

}  // namespace koropon
