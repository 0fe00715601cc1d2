// The shell's folder picker, answered by the test while it is open.
#include "platform/win32/win32_folder_picker.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/win32_com_apartment.h"
#include "platform/win32/win32_hidden_window.h"
#include "platform/win32/win32_text.h"
#include "win32_test_support.h"

namespace koropon {
namespace {

// Opens the shell's real folder dialog and answers it from within. Browse does not return while
// the dialog is open, so each dialog test first sets up a WhileModal, whose first function is
// tried until it returns true and whose second cancels the dialog if that never happens. The
// dialog is found as a window owned by the fixture's hidden window. A last test checks the
// trimming of paths without any dialog.
constexpr char16_t kTitle[] = u"フォルダをえらんでください";

class FolderPickerTest : public ::testing::Test {
 protected:
  // Declared first, so COM is set up before the window and the picker and released after them.
  const ComApartment com_;
  HWND Picker() const {
    const auto found = test::OwnedWindows(window_.Handle(), L"#32770");
    return found.empty() ? nullptr : found.front();
  }
  void Cancel() const {
    // Posted, not sent, so the dialog closes from its own message loop after the calling function
    // has returned.
    if (HWND picker = Picker()) PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
  }

  Win32HiddenWindow window_{GetModuleHandleW(nullptr), nullptr, nullptr};
  Win32FolderPicker picker_{window_.Handle()};
};

TEST_F(FolderPickerTest, CancelAnswersNothing) {
  bool open_while_shown = false;
  const test::WhileModal cancel(
      [&] {
        if (Picker() == nullptr) return false;
        open_while_shown = picker_.OpenPickerWindow() != nullptr;
        Cancel();
        return true;
      },
      [&] { Cancel(); });
  EXPECT_EQ(picker_.Browse(kTitle), std::nullopt);
  EXPECT_FALSE(cancel.GaveUp()) << "the picker never showed";
  EXPECT_TRUE(open_while_shown);
  EXPECT_EQ(picker_.OpenPickerWindow(), nullptr);
}

TEST_F(FolderPickerTest, ConfirmedFolderComesBackAsItsPath) {
  // Nothing chosen yet: the picker stands on the top of the namespace, the desktop, whose
  // file-system folder is the answer.
  wchar_t desktop[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE));
  const test::WhileModal confirm(
      [&] {
        HWND picker = Picker();
        // The dialog can be up before a folder is selected, and until then its OK button may be
        // disabled. Returning false tries again later.
        if (picker == nullptr || !IsWindowEnabled(GetDlgItem(picker, IDOK))) return false;
        PostMessageW(picker, WM_COMMAND, IDOK, 0);
        return true;
      },
      [&] { Cancel(); });
  EXPECT_EQ(picker_.Browse(kTitle), std::optional<std::u16string>(FromWide(desktop)));
  EXPECT_FALSE(confirm.GaveUp()) << "the picker never offered a folder";
}

TEST_F(FolderPickerTest, SecondRequestWhileOpenStacksNoSecondPicker) {
  // The outer optional tells whether the nested request ran, the inner one what it answered. With
  // a single one, a request that never ran would look like a cancelled one.
  std::optional<std::optional<std::u16string>> inner;
  std::size_t pickers_after_inner = 0;
  const test::WhileModal nest(
      [&] {
        if (Picker() == nullptr) return false;
        // Made while the first picker is still open, this has to return at once without an answer.
        inner = picker_.Browse(kTitle);
        pickers_after_inner = test::OwnedWindows(window_.Handle(), L"#32770").size();
        Cancel();
        return true;
      },
      [&] { Cancel(); });
  EXPECT_EQ(picker_.Browse(kTitle), std::nullopt);
  ASSERT_TRUE(inner.has_value()) << "the inner request never ran";
  EXPECT_EQ(*inner, std::nullopt);
  EXPECT_EQ(pickers_after_inner, 1u);
}

TEST(FolderPickerPath, OnlyADriveRootKeepsItsTrailingBackslash) {
  struct Row {
    std::u16string path;
    std::u16string expected;
  };
  // Only the root of a drive needs its backslash, since D: alone means the current directory on
  // that drive. The root of a network share loses it.
  const Row rows[] = {
      {u"C:\\users\\root\\Documents\\", u"C:\\users\\root\\Documents"},
      {u"C:\\Work", u"C:\\Work"},
      {u"D:\\", u"D:\\"},
      {u"\\\\server\\share\\", u"\\\\server\\share"},
      {u"", u""},
  };
  for (const Row& row : rows)
    EXPECT_EQ(WithoutTrailingSeparator(row.path), row.expected) << ToAnsi(row.path);
}

}  // namespace
}  // namespace koropon
