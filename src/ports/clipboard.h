#pragma once
// The clipboard's plain text.
#include <string>

namespace koropon {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // The clipboard's text; empty when it holds no text or cannot be opened.
  virtual std::u16string GetText() = 0;
  // Replaces the clipboard's content by `text`; skipped when the clipboard cannot be opened.
  virtual void SetText(const std::u16string& text) = 0;
};

}  // namespace koropon
