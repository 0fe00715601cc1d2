#pragma once
// The program's one message, through MessageBoxW.
#include <string>

#include "ports/message_box.h"

namespace koropon {

class Win32MessageBox : public MessageBox {
 public:
  void Show(const std::u16string& text, const std::u16string& title) override;
};

}  // namespace koropon
