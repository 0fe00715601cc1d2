#pragma once
// Fakes of the system services: the clipboard, the shell, the system folders, the file
// system and the event pump with a clock the test controls. Each records its calls in the
// shared event log.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fakes/event_log.h"
#include "platform/clipboard.h"
#include "platform/event_pump.h"
#include "platform/file_system.h"
#include "platform/shell.h"
#include "platform/system_folders.h"

namespace koropon::testing {

inline std::u16string Decimal(std::int64_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

class FakeClipboard : public Clipboard {
 public:
  explicit FakeClipboard(EventLog& log) : log_(log) {}
  std::u16string GetText() override {
    log_.Add("clipboard.get");
    return text;
  }
  void SetText(const std::u16string& text) override {
    log_.Add("clipboard.set", text);
    this->text = text;
  }

  std::u16string text;

 private:
  EventLog& log_;
};

class FakeShell : public Shell {
 public:
  explicit FakeShell(EventLog& log) : log_(log) {}
  std::int32_t Execute(ShellVerb verb, const std::u16string& target) override {
    const char16_t* name = verb == ShellVerb::Default ? u"Default"
                           : verb == ShellVerb::Open  ? u"Open"
                                                      : u"Explore";
    log_.Add("shell.execute", std::u16string(name) + u" " + target);
    executed.emplace_back(verb, target);
    return 42;
  }
  void OpenShellFolder(std::int16_t folder) override { log_.Add("shell.folder", Decimal(folder)); }

  std::vector<std::pair<ShellVerb, std::u16string>> executed;

 private:
  EventLog& log_;
};

class FakeSystemFolders : public SystemFolders {
 public:
  explicit FakeSystemFolders(EventLog& log) : log_(log) {}
  std::u16string WindowsFolder() override {
    log_.Add("folders.windows");
    return windows;
  }
  std::u16string SystemFolder() override {
    log_.Add("folders.system");
    return system;
  }
  std::u16string TempFolder() override {
    log_.Add("folders.temp");
    return temp;
  }
  std::u16string SpecialFolder(std::uint8_t folder) override {
    log_.Add("folders.special", Decimal(folder));
    const auto it = special.find(folder);
    return it == special.end() ? std::u16string() : it->second;
  }
  bool HasSpecialFolder(std::uint8_t folder) override { return absent.count(folder) == 0; }

  std::u16string windows = u"C:\\WINDOWS";
  std::u16string system = u"C:\\WINDOWS\\system32";
  std::u16string temp = u"C:\\TEMP\\";
  std::map<std::uint8_t, std::u16string> special = {
      {5, u"C:\\My Documents"},
      {6, u"C:\\WINDOWS\\Favorites"},
      {7, u"C:\\WINDOWS\\Start Menu\\Programs\\StartUp"},
      {20, u"C:\\WINDOWS\\Fonts"},
      {9, u"C:\\WINDOWS\\SendTo"}};
  std::set<std::uint8_t> absent;  // folders this system has not got

 private:
  EventLog& log_;
};

class FakeFileSystem : public FileSystem {
 public:
  explicit FakeFileSystem(EventLog& log) : log_(log) {}
  bool IsDirectory(const std::u16string& path) override {
    log_.Add("files.is-directory", path);
    return directories.count(path) != 0;
  }

  std::set<std::u16string> directories;

 private:
  EventLog& log_;
};

// A clock that only moves when the program waits. Each wait delivers the next queued event
// (a command the user starts inside the pause, or nothing) after `event_delay_ms`, or, with
// none queued, lets the whole timeout pass.
class FakeEventPump : public EventPump {
 public:
  explicit FakeEventPump(EventLog& log) : log_(log) {}
  std::uint32_t NowMilliseconds() override { return now; }
  void WaitForEvents(std::uint32_t timeout_ms) override {
    log_.Add("pump.wait", Decimal(timeout_ms));
    waits.push_back(timeout_ms);
    if (!events.empty() && event_delay_ms < timeout_ms) {
      std::function<void()> event = std::move(events.front());
      events.pop_front();
      now += event_delay_ms;
      if (event) event();
      return;
    }
    now += timeout_ms;
  }
  void ProcessPending() override { log_.Add("pump.pending"); }

  std::uint32_t now = 0;
  std::uint32_t event_delay_ms = 10;
  std::deque<std::function<void()>> events;
  std::vector<std::uint32_t> waits;

 private:
  EventLog& log_;
};

}  // namespace koropon::testing
