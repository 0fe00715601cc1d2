#pragma once
// The clipboard's text through QClipboard, and on X through a read of its own with a time
// limit. A copied file (text/uri-list, or text that is a file URI) reads as its local path.
#include <cstdint>

#include "platform/clipboard.h"

namespace koropon {

class QtClipboard final : public Clipboard {
 public:
  // An owner that does not answer within this gives empty text.
  static constexpr std::uint32_t kReadBudgetMs = 200;

  explicit QtClipboard(std::uint32_t budget_ms = kReadBudgetMs) : budget_ms_(budget_ms) {}

  std::u16string GetText() override;
  void SetText(const std::u16string& text) override;

 private:
  std::uint32_t budget_ms_;
};

}  // namespace koropon
