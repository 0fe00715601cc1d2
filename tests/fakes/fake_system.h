#pragma once
// Fakes of the system services: the clipboard, the shell, the system folders, the file
// system and the event pump with a clock the test controls. Each records its calls in the
// shared event log.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fakes/event_log.h"
#include "ports/clipboard.h"
#include "ports/event_pump.h"
#include "ports/file_system.h"
#include "ports/shell.h"
#include "ports/system_folders.h"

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
  bool Execute(ShellVerb verb, const std::u16string& target) override {
    const char16_t* name = verb == ShellVerb::Default ? u"Default"
                           : verb == ShellVerb::Open  ? u"Open"
                                                      : u"Explore";
    log_.Add("shell.execute", std::u16string(name) + u" " + target);
    executed.emplace_back(verb, target);
    return true;
  }
  void OpenShellFolder(ShellFolder folder) override {
    log_.Add("shell.folder", Decimal(static_cast<std::int16_t>(folder)));
  }

  std::vector<std::pair<ShellVerb, std::u16string>> executed;

 private:
  EventLog& log_;
};

class FakeSystemFolders : public SystemFolders {
 public:
  static std::u16string Name(KnownFolder folder) {
    switch (folder) {
      case KnownFolder::Documents:
        return u"Documents";
      case KnownFolder::Favorites:
        return u"Favorites";
      case KnownFolder::Startup:
        return u"Startup";
      case KnownFolder::Fonts:
        return u"Fonts";
      case KnownFolder::SendTo:
        break;
    }
    return u"SendTo";
  }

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
  std::u16string SpecialFolder(KnownFolder folder) override {
    log_.Add("folders.special", Name(folder));
    const auto it = special.find(folder);
    return it == special.end() ? std::u16string() : it->second;
  }
  bool HasSpecialFolder(KnownFolder folder) override { return absent.count(folder) == 0; }

  std::u16string windows = u"C:\\WINDOWS";
  std::u16string system = u"C:\\WINDOWS\\system32";
  std::u16string temp = u"C:\\TEMP\\";
  std::map<KnownFolder, std::u16string> special = {
      {KnownFolder::Documents, u"C:\\My Documents"},
      {KnownFolder::Favorites, u"C:\\WINDOWS\\Favorites"},
      {KnownFolder::Startup, u"C:\\WINDOWS\\Start Menu\\Programs\\StartUp"},
      {KnownFolder::Fonts, u"C:\\WINDOWS\\Fonts"},
      {KnownFolder::SendTo, u"C:\\WINDOWS\\SendTo"}};
  std::set<KnownFolder> absent;  // folders this system has not got

 private:
  EventLog& log_;
};

// Called by the folder check on a worker thread. A path in `hanging` never answers until
// the fake is destroyed; one in `slow` answers after `slow_ms` of real time.
class FakeFileSystem : public FileSystem {
 public:
  explicit FakeFileSystem(EventLog& log) : log_(log) {}
  ~FakeFileSystem() override {
    const std::lock_guard<std::mutex> lock(release_->mutex);
    release_->released = true;
    release_->changed.notify_all();
  }
  bool IsDirectory(const std::u16string& path) override {
    if (on_call) on_call();
    log_.Add("files.is-directory", path);
    const bool answer = directories.count(path) != 0;
    if (hanging.count(path) != 0) {
      // Only what this call owns from here on: the fake may be gone when it returns.
      const std::shared_ptr<Release> release = release_;
      std::unique_lock<std::mutex> lock(release->mutex);
      release->changed.wait(lock, [&] { return release->released; });
      return answer;
    }
    if (slow.count(path) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(slow_ms));
    return answer;
  }

  std::set<std::u16string> directories;
  std::set<std::u16string> hanging;
  std::set<std::u16string> slow;
  int slow_ms = 200;
  std::function<void()> on_call;  // on the worker, first thing

 private:
  struct Release {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
  };
  EventLog& log_;
  std::shared_ptr<Release> release_ = std::make_shared<Release>();
};

// A clock that only moves when the program waits. Each wait delivers the next queued event
// (a command the user starts inside the pause, or nothing) after `event_delay_ms`, or, with
// none queued, lets the whole timeout pass, unless a worker's answer wakes it first.
class FakeEventPump : public EventPump {
 public:
  explicit FakeEventPump(EventLog& log) : log_(log) {}
  std::uint32_t NowMilliseconds() override { return now; }
  void WaitForEvents(std::uint32_t timeout_ms) override {
    if (events.empty() && TakeWake()) return;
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
  bool Ending() const override { return ending; }
  void Wake() override {
    const std::lock_guard<std::mutex> lock(wake_mutex_);
    ++wakes_;
    wake_changed_.notify_all();
  }
  // A worker began a check (the file system fake tells): until its answer wakes the pump, a
  // wait sleeps in real time for it, up to `worker_wait_ms`, before the fake time runs on.
  void WorkerStarted() {
    const std::lock_guard<std::mutex> lock(wake_mutex_);
    ++workers_;
  }

  std::uint32_t now = 0;
  std::uint32_t event_delay_ms = 10;
  std::deque<std::function<void()>> events;
  std::vector<std::uint32_t> waits;
  int worker_wait_ms = 10000;
  bool ending = false;  // the program has been told to end

 private:
  // True when a worker's answer ended this wait: in the fake world no time passed.
  bool TakeWake() {
    std::unique_lock<std::mutex> lock(wake_mutex_);
    auto woken = [&] { return wakes_ > taken_; };
    if (!woken() && workers_ > taken_)
      wake_changed_.wait_for(lock, std::chrono::milliseconds(worker_wait_ms), woken);
    if (!woken()) return false;
    taken_ = wakes_;
    return true;
  }

  EventLog& log_;
  std::mutex wake_mutex_;
  std::condition_variable wake_changed_;
  int wakes_ = 0, taken_ = 0, workers_ = 0;
};

}  // namespace koropon::testing
