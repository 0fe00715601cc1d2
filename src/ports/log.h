#pragma once
// The program's log of failures it does not stop for: a settings write that did not land,
// a folder it refused to open, a clipboard that stayed busy, a shell call that failed, a
// click on a menu entry the menus do not have. One
// line each; what the user sees does not change. Each build sends the lines to its own log
// (installed once at start-up); until then, and in tests that install nothing, they go
// nowhere.
#include <atomic>
#include <string>
#include <string_view>

namespace koropon {

// Where the failure was seen; each build names its lines by it.
enum class LogArea { Settings, Folders, Clipboard, Shell, Menus };

// The area's name in both builds' logs: "koropon.settings" and so on.
constexpr const char* LogAreaName(LogArea area) {
  switch (area) {
    case LogArea::Settings:
      return "koropon.settings";
    case LogArea::Folders:
      return "koropon.folders";
    case LogArea::Clipboard:
      return "koropon.clipboard";
    case LogArea::Shell:
      return "koropon.shell";
    case LogArea::Menus:
      break;
  }
  return "koropon.menus";
}

// Writes one line; called from any thread.
using LogSink = void (*)(LogArea area, std::u16string_view line);

namespace log_detail {
inline std::atomic<LogSink> sink{nullptr};
}  // namespace log_detail

// Sends every later line to `sink` (nullptr: nowhere).
inline void SetLogSink(LogSink sink) { log_detail::sink.store(sink); }

// One line, whatever `line` holds: its line breaks and other controls become spaces (a path
// from the clipboard may hold any).
inline void LogFailure(LogArea area, std::u16string_view line) {
  const LogSink sink = log_detail::sink.load();
  if (sink == nullptr) return;
  std::u16string text(line);
  for (char16_t& c : text)
    if (c < u' ') c = u' ';
  sink(area, text);
}

}  // namespace koropon
