#include "platform/win32/win32_app_context.h"

#include <string>

#include "platform/win32/win32_text.h"
#include "text/path_text.h"

namespace koropon {

namespace {

std::u16string ModulePath() {
  // The function cuts the path to the buffer without saying how much it needs: grow until
  // it fits (a path can be longer than MAX_PATH).
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return FromWide(buffer.c_str(), length);
    if (buffer.size() >= 32768) return {};
    buffer.assign(buffer.size() * 2, L'\0');
  }
}

}  // namespace

std::u16string ProgramDirectory() {
  std::u16string directory = ParentPath(ModulePath(), u'\\');
  // "C:" alone would mean the current directory of drive C.
  if (directory.size() == 2 && directory[1] == u':') directory += u'\\';
  return directory;
}

AppContext MakeAppContext() {
  AppContext app;
  app.program_dir = ProgramDirectory();
  app.settings_dir = app.program_dir;
  app.separator = u'\\';
  return app;
}

}  // namespace koropon
