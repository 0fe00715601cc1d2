#pragma once
// The clipboard's plain text through QClipboard.
#include "platform/clipboard.h"

namespace koropon {

class QtClipboard final : public Clipboard {
 public:
  std::u16string GetText() override;
  void SetText(const std::u16string& text) override;
};

}  // namespace koropon
