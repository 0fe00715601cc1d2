#pragma once
#include <string>

namespace koropon {

class MessageBox {
 public:
  virtual ~MessageBox() = default;
  // A modal message with an OK button only and no icon; returns when it is dismissed.
  virtual void Show(const std::u16string& text, const std::u16string& title) = 0;
};

}  // namespace koropon
