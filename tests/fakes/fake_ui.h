#pragma once
// Fakes of the ports the user sees: the tray icon, the popup menus, the message box, the
// folder picker, the about window, the instance lock and the program's lifetime. Each
// records its calls in the shared event log; answers are queued by the test.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fakes/event_log.h"
#include "ports/about_host.h"
#include "ports/folder_picker.h"
#include "ports/instance_lock.h"
#include "ports/lifetime.h"
#include "ports/menu_host.h"
#include "ports/message_box.h"
#include "ports/tray_icon.h"

namespace koropon::testing {

inline std::u16string ImageName(TrayImage image) {
  return image == TrayImage::Normal ? u"Normal" : u"Busy";
}

class FakeTrayIcon : public TrayIcon {
 public:
  explicit FakeTrayIcon(EventLog& log) : log_(log) {}
  bool Add(TrayImage image, const std::u16string& tip) override {
    log_.Add("tray.add", ImageName(image) + u" " + tip);
    shown = true;
    this->image = image;
    return true;
  }
  bool Modify(TrayImage image) override {
    log_.Add("tray.modify", ImageName(image));
    this->image = image;
    return shown;
  }
  bool Delete() override {
    log_.Add("tray.delete");
    shown = false;
    return true;
  }
  void Notify(const std::u16string& title, const std::u16string& text) override {
    log_.Add("tray.notify", title + u" | " + text);
  }

  bool shown = false;
  TrayImage image = TrayImage::Normal;

 private:
  EventLog& log_;
};

class FakeMenuHost : public MenuHost {
 public:
  explicit FakeMenuHost(EventLog& log) : log_(log) {}
  std::optional<MenuChoice> Popup(const Menu& menu) override {
    log_.Add("menus.popup", menu.name);
    shown.push_back(menu);
    // What arrives while the popup's own loop runs; runs once.
    if (while_open) std::exchange(while_open, nullptr)();
    if (answers.empty()) return std::nullopt;
    std::optional<MenuChoice> answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::deque<std::optional<MenuChoice>> answers;  // empty: the menu is dismissed
  std::vector<Menu> shown;
  std::function<void()> while_open;

 private:
  EventLog& log_;
};

class FakeMessageBox : public MessageBox {
 public:
  explicit FakeMessageBox(EventLog& log) : log_(log) {}
  void Show(const std::u16string& text, const std::u16string& title) override {
    log_.Add("message.show", text + u" | " + title);
  }

 private:
  EventLog& log_;
};

class FakeFolderPicker : public FolderPicker {
 public:
  explicit FakeFolderPicker(EventLog& log) : log_(log) {}
  std::optional<std::u16string> Browse(const std::u16string& title) override {
    log_.Add("picker.browse", title);
    // What the user does elsewhere while the modal picker is open; runs once.
    if (while_open) std::exchange(while_open, nullptr)();
    if (answers.empty()) return std::nullopt;
    std::optional<std::u16string> answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::deque<std::optional<std::u16string>> answers;  // nothing: cancelled
  std::function<void()> while_open;

 private:
  EventLog& log_;
};

class FakeAboutHost : public AboutHost {
 public:
  explicit FakeAboutHost(EventLog& log) : log_(log) {}
  void ShowAbout() override {
    log_.Add("about.show");
    open = true;
  }
  bool AboutOpen() const override { return open; }

  bool open = false;

 private:
  EventLog& log_;
};

class FakeInstanceLock : public InstanceLock {
 public:
  explicit FakeInstanceLock(EventLog& log) : log_(log) {}
  bool Acquire() override {
    log_.Add("instance.acquire");
    return available;
  }

  bool available = true;  // false: another instance holds the lock

 private:
  EventLog& log_;
};

class FakeLifetime : public Lifetime {
 public:
  explicit FakeLifetime(EventLog& log) : log_(log) {}
  void Quit() override { log_.Add("lifetime.quit"); }

 private:
  EventLog& log_;
};

}  // namespace koropon::testing
