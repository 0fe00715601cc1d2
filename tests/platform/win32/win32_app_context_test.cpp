// The application object of the Windows build.
#include "platform/win32/win32_app_context.h"

#include <gtest/gtest.h>

#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_text.h"

namespace koropon {
namespace {

// Checks that the application context names an existing program directory, keeps the settings
// there too, and ends it with a backslash only at a drive root.
TEST(AppContext, ProgramDirectoryHoldsTheExecutable) {
  const AppContext app = MakeAppContext();
  ASSERT_FALSE(app.program_dir.empty());
  EXPECT_TRUE(Win32FileSystem().IsDirectory(app.program_dir)) << ToAnsi(app.program_dir);
  const bool root = app.program_dir.size() == 3 && app.program_dir[1] == u':';
  EXPECT_TRUE(root || app.program_dir.back() != u'\\');
  EXPECT_EQ(app.settings_dir, app.program_dir);
  EXPECT_EQ(app.separator, u'\\');
  EXPECT_EQ(app.title, kAppTitle);
}

}  // namespace
}  // namespace koropon
