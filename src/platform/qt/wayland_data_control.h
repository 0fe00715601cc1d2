#pragma once
// The Wayland clipboard through the compositor's clipboard-control protocol (ext-data-control,
// or the older wlr family of sway and KWin), on connections of the program's own: unlike the
// ordinary Wayland clipboard it needs no keyboard focus, which a tray program never has.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/qt/qt_x11_clipboard.h"

class QSocketNotifier;

namespace koropon {

enum class WaylandRead {
  kRead,       // the offer was read
  kNoControl,  // the compositor offers no clipboard control (or no seat, or no display)
  kNoAnswer,   // the owner or the compositor gave no answer within the budget: says
               // nothing about the next read
};

// What the clipboard of $WAYLAND_DISPLAY offers, read within `budget_ms` in all on a
// connection of its own (an empty offer when nobody holds the clipboard). Blocks the calling
// thread (a worker) up to the budget.
WaylandRead ReadWaylandClipboard(std::uint32_t budget_ms, ClipboardOffer& offer);

// Holds the clipboard with a text: the compositor asks this connection for it, so the owner
// lives as long as the program (or until another program copies). Its events are handled
// on the thread that made it, through the event loop.
class WaylandClipboardOwner {
 public:
  // Nothing when the compositor offers no clipboard control (`no_control` tells so) or
  // does not answer in time (which a later copy may try again).
  static std::unique_ptr<WaylandClipboardOwner> Connect(std::uint32_t budget_ms, bool& no_control);
  ~WaylandClipboardOwner();

  // Puts `utf8` on the clipboard; false when the connection has broken.
  bool Offer(std::string utf8);
  // Whether the clipboard still holds the text given last (after the compositor's news
  // that is already waiting, such as another program's copy).
  bool Owns();
  const std::string& Text() const { return text_; }

  class Impl;

 private:
  explicit WaylandClipboardOwner(std::unique_ptr<Impl> impl);
  void Dispatch();

  std::unique_ptr<Impl> impl_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::string text_;
};

}  // namespace koropon
