#include "tray/tray_wait.h"

namespace koropon {

TrayWait::TrayWait(std::uint32_t ask_after_ms, std::uint32_t xembed_grace_ms, bool ask)
    : ask_after_ms_(ask_after_ms), xembed_grace_ms_(xembed_grace_ms), ask_(ask) {}

TrayWaitSteps TrayWait::Start(TrayHostKind host, std::uint32_t now) {
  if (waiting_) return {};
  if (host != TrayHostKind::None) return {.dock = host};
  waiting_ = true;
  since_ = now;
  return {};
}

TrayWaitSteps TrayWait::Look(TrayHostKind host, std::uint32_t now) {
  if (!waiting_) return {};
  TrayWaitSteps steps;
  if (host == TrayHostKind::XEmbed) {
    if (!xembed_seen_) {
      xembed_seen_ = true;
      xembed_since_ = now;
    }
    // Differences of the wrapping clock stay right across its wrap.
    if (now - xembed_since_ < xembed_grace_ms_) host = TrayHostKind::None;
  } else {
    xembed_seen_ = false;
  }
  if (host != TrayHostKind::None) {
    waiting_ = false;
    steps.dock = host;
    steps.close_ask = asking_;
    asking_ = false;
    return steps;
  }
  if (ask_ && !asked_ && now - since_ >= ask_after_ms_) {
    asked_ = true;
    asking_ = true;
    steps.ask = true;
  }
  return steps;
}

TrayWaitSteps TrayWait::Answer(bool keep_waiting) {
  if (!asking_) return {};
  asking_ = false;
  if (keep_waiting) return {};
  waiting_ = false;
  return {.end = true};
}

}  // namespace koropon
