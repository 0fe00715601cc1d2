#pragma once
// When the tray icon docks, and when the user hears that no notification area has come,
// decided from what the host probe sees and a millisecond clock. No Qt here, so the
// waiting is tested on a fake clock.
#include <cstdint>

namespace koropon {

enum class TrayHostKind { None, StatusNotifier, XEmbed };

struct TrayWaitSteps {
  TrayHostKind dock = TrayHostKind::None;  // make the icon on this kind of host now
  bool ask = false;                        // show the 待つ / 終了 question
  bool close_ask = false;                  // the question is open and no longer needed
  bool end = false;                        // the user chose to end the program

  friend bool operator==(const TrayWaitSteps&, const TrayWaitSteps&) = default;
};

class TrayWait {
 public:
  // `ask_after_ms` without a tray before the question; an XEmbed tray that comes late is
  // given `xembed_grace_ms` for a status-notifier host to come with it (panels such as
  // Xfce's offer both, and the item with its host-drawn menu is the better of the two).
  // Without `ask` (a start at login, when the panel may well come late) the question is
  // never shown and the wait goes on quietly.
  TrayWait(std::uint32_t ask_after_ms, std::uint32_t xembed_grace_ms, bool ask = true);

  // The icon is wanted from `now` on; `host` is what the probe sees at this moment. A host
  // already there is taken at once, XEmbed included.
  TrayWaitSteps Start(TrayHostKind host, std::uint32_t now);
  // What the probe sees now, while waiting (each poll and each notice of a change).
  TrayWaitSteps Look(TrayHostKind host, std::uint32_t now);
  // The user's answer to the question: keep waiting (no second question) or end.
  TrayWaitSteps Answer(bool keep_waiting);

  bool Waiting() const { return waiting_; }

 private:
  std::uint32_t ask_after_ms_;
  std::uint32_t xembed_grace_ms_;
  bool ask_;
  bool waiting_ = false;
  bool asked_ = false;
  bool asking_ = false;
  std::uint32_t since_ = 0;
  bool xembed_seen_ = false;
  std::uint32_t xembed_since_ = 0;
};

}  // namespace koropon
