#pragma once
// Every port faked, with one shared event log and the application object of a test
// installation: C:\Program in the Windows form, /opt/koropon in the Linux form.
#include <optional>
#include <string>

#include "fakes/event_log.h"
#include "fakes/fake_profile.h"
#include "fakes/fake_system.h"
#include "fakes/fake_ui.h"
#include "tray/application.h"

namespace koropon::testing {

struct FakePorts {
  explicit FakePorts(char16_t separator = u'\\') {
    profile.log = &log;
    files.on_call = [this] { pump.WorkerStarted(); };
    app.separator = separator;
    app.program_dir = separator == u'\\' ? u"C:\\Program" : u"/opt/koropon";
    app.settings_dir = app.program_dir;
  }
  FakePorts(const FakePorts&) = delete;
  FakePorts& operator=(const FakePorts&) = delete;

  Ports ports() {
    return Ports{{profile, tray, menus, clipboard, shell, folders, files, pump, picker, message_box,
                  instance, lifetime},
                 about};
  }

  // The settings file as the program names it.
  std::u16string SettingsFile() const {
    return app.settings_dir + app.separator + app.title + u".ini";
  }
  void Store(const std::u16string& section, const std::u16string& key,
             const std::u16string& value) {
    profile.values[{SettingsFile(), section, key}] = value;
  }
  // The stored value; nothing when the key was never written.
  std::optional<std::u16string> Stored(const std::u16string& section,
                                       const std::u16string& key) const {
    const auto it = profile.values.find({SettingsFile(), section, key});
    if (it == profile.values.end()) return std::nullopt;
    return it->second;
  }

  EventLog log;
  AppContext app;
  FakeProfile profile;
  FakeTrayIcon tray{log};
  FakeMenuHost menus{log};
  FakeClipboard clipboard{log};
  FakeShell shell{log};
  FakeSystemFolders folders{log};
  FakeFileSystem files{log};
  FakeEventPump pump{log};
  FakeFolderPicker picker{log};
  FakeMessageBox message_box{log};
  FakeInstanceLock instance{log};
  FakeLifetime lifetime{log};
  FakeAboutHost about{log};
};

}  // namespace koropon::testing
