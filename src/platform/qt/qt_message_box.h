#pragma once
// A plain modal message: no icon, OK only.
#include "ports/message_box.h"

namespace koropon {

class QtMessageBox final : public MessageBox {
 public:
  void Show(const std::u16string& text, const std::u16string& title) override;
};

}  // namespace koropon
