// ShellExecuteW reaches the shell with wide paths; its answer says whether the shell took the
// request.
#include "platform/win32/win32_shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/win32_com_apartment.h"
#include "platform/win32/win32_hidden_window.h"
#include "platform/win32/win32_system_folders.h"
#include "win32_test_support.h"

namespace koropon {
namespace {

class ShellTest : public ::testing::Test {
 protected:
  // Declared first, so that COM is ready before the shell is used and is released after the window
  // and the shell object are gone. ShellExecuteW may hand the request to shell extensions that
  // need COM.
  const ComApartment com_;
  Win32HiddenWindow window_{GetModuleHandleW(nullptr), nullptr, nullptr};
  Win32Shell shell_{window_.Handle()};
};

TEST_F(ShellTest, FoldersAreAcceptedAndMissingPathsAreNot) {
  const test::ScratchFolder japanese(u"koropon-shell-フォルダ");
  // The Japanese code page 932 has neither the accented letter nor Hangul, so this name would not
  // survive a conversion to it on the way to the shell.
  const test::ScratchFolder outside_ansi(u"koropon-shell-café-한국");
  struct Row {
    const char* row;
    ShellVerb verb;
    std::u16string target;
    bool accepted;
  };
  const std::vector<Row> rows = {
      {"default action on a Japanese folder", ShellVerb::Default, japanese.Path(), true},
      {"explorer view", ShellVerb::Explore, japanese.Path(), true},
      {"open verb", ShellVerb::Open, japanese.Path(), true},
      {"a folder outside the ANSI code page", ShellVerb::Default, outside_ansi.Path(), true},
      {"a missing folder", ShellVerb::Default, japanese.Path() + u"\\missing", false},
  };
  for (const Row& row : rows) {
    // EXPECT rather than ASSERT, so a refused row still lets the remaining ones run.
    EXPECT_EQ(shell_.Execute(row.verb, row.target), row.accepted) << row.row;
  }
}

}  // namespace
}  // namespace koropon
