#pragma once
// The clipboard's text: on X through a read of its own with a time limit; on Wayland through
// the compositor's clipboard control on connections of its own, which need no focus (made
// at the first copy or read, never at the start); elsewhere through QClipboard. A copied
// file (text/uri-list, or text that is a file URI) reads as its local path.
#include <cstdint>
#include <memory>

#include "ports/clipboard.h"

class QClipboard;

namespace koropon {

class WaylandClipboardOwner;

class QtClipboard final : public Clipboard {
 public:
  // An owner that does not answer within this gives empty text. An owner that answers is
  // another process, and the answer passes through the compositor or the X server: on a
  // busy machine each of them may wait a tenth of a second and more to run. The tray's
  // events are handled meanwhile (only the user's input waits), and a folder command
  // pauses a second anyway.
  static constexpr std::uint32_t kReadBudgetMs = 500;

  explicit QtClipboard(std::uint32_t budget_ms = kReadBudgetMs);
  ~QtClipboard() override;

  std::u16string GetText() override;
  void SetText(const std::u16string& text) override;

 private:
  std::u16string GetWaylandText(QClipboard* clipboard);

  std::uint32_t budget_ms_;
  std::unique_ptr<WaylandClipboardOwner> owner_;  // the program's copy, once it made one
  bool no_control_ = false;  // the compositor turned out to have no clipboard control
};

}  // namespace koropon
