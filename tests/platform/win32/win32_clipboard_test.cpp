// The clipboard as Unicode text: round trips, other data, and a clipboard held elsewhere.
#include "platform/win32/win32_clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/win32_text.h"
#include "win32_test_support.h"

namespace koropon {
namespace {

// Runs the clipboard adapter against the real system clipboard, whose previous content is lost.
// The fixture's window serves both the adapter and PutRaw, which places blocks that SetText would
// not produce, and the tests then read them through GetText. The last test keeps the clipboard
// open from a second thread, so that a read and a write both meet a refusal.
class ClipboardTest : public ::testing::Test {
 protected:
  // Declared first because the adapter below is built from its handle.
  test::CountingWindow owner_;
  Win32Clipboard clipboard_{owner_.Handle()};

  // Puts one block of `format` on the clipboard, bypassing the adapter.
  void PutRaw(UINT format, const void* bytes, std::size_t size) {
    ASSERT_TRUE(OpenClipboard(owner_.Handle()));
    // Emptying drops every other format and makes the window the owner, so GetText finds only the
    // block placed here, or what the system derives from it.
    EmptyClipboard();
    // SetClipboardData needs movable memory. Once it succeeds the block belongs to the system, so
    // it is not freed here.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    SetClipboardData(format, block);
    CloseClipboard();
  }
};

TEST_F(ClipboardTest, TextRoundTrips) {
  struct Row {
    const char* row;
    std::u16string text;
  };
  const std::vector<Row> rows = {
      {"Japanese path", u"C:\\ユーザー\\ころぽん\\書類"},
      {"outside the ANSI code page", u"C:\\café\\한국어\\😀"},
      {"line break and quotes", u"\"C:\\Data\\report.txt\"\r\n"},
      {"empty", u""},
      {"long", std::u16string(100000, u'あ')},
  };
  for (const Row& row : rows) {
    clipboard_.SetText(row.text);
    EXPECT_EQ(clipboard_.GetText(), row.text) << row.row;
  }
}

TEST_F(ClipboardTest, DataThatIsNoTextReadsAsEmpty) {
  const UINT private_format = RegisterClipboardFormatW(L"koropon-test.binary");
  const unsigned char bytes[] = {0x00, 0xff, 0x41, 0x00};
  PutRaw(private_format, bytes, sizeof(bytes));
  EXPECT_EQ(clipboard_.GetText(), u"");
}

TEST_F(ClipboardTest, CopiedFilesReadAsTheFirstPathWhenThereIsNoText) {
  struct Row {
    const char* row;
    std::vector<std::u16string> files;
    std::u16string text;
  };
  const std::vector<Row> rows = {
      {"one file", {u"C:\\報告\\report.txt"}, u"C:\\報告\\report.txt"},
      {"two files", {u"C:\\a.txt", u"C:\\b.txt"}, u"C:\\a.txt"},
      {"no file", {}, u""},
  };
  for (const Row& row : rows) {
    std::u16string list;  // each path ends with a NUL, and the list with one more
    for (const std::u16string& file : row.files) list += file + u'\0';
    list += u'\0';
    std::vector<char> block(sizeof(DROPFILES) + list.size() * sizeof(char16_t), 0);
    auto* drop = reinterpret_cast<DROPFILES*>(block.data());
    // The offset from the start of the block to the list of paths, which follows the header
    // directly. fWide marks the paths as UTF-16.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(block.data() + sizeof(DROPFILES), list.data(), list.size() * sizeof(char16_t));
    PutRaw(CF_HDROP, block.data(), block.size());
    EXPECT_EQ(clipboard_.GetText(), row.text) << row.row;
  }
}

TEST_F(ClipboardTest, TextWithoutItsNulIsReadNoFurtherThanItsBlock) {
  const char16_t unterminated[] = {u'a', u'b', u'c'};
  PutRaw(CF_UNICODETEXT, unterminated, sizeof(unterminated));
  // The system may end the text early with a NUL of its own; it never reads past the block.
  const std::u16string text = clipboard_.GetText();
  EXPECT_LE(text.size(), 3u);
  EXPECT_EQ(text, std::u16string(u"abc").substr(0, text.size()));
}

TEST_F(ClipboardTest, ClipboardHeldByAnotherWindowGivesUpInsteadOfHanging) {
  clipboard_.SetText(u"before");
  HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    // The window is created inside the thread, so the clipboard is held by a different window and
    // thread from the fixture's.
    const test::CountingWindow other;
    const BOOL held = OpenClipboard(other.Handle());
    SetEvent(opened);
    // The limit lets the thread end even if it is never released.
    WaitForSingleObject(release, 30000);
    if (held) CloseClipboard();
  });
  // The read below must not start before the other thread has tried to open the clipboard.
  WaitForSingleObject(opened, 30000);

  EXPECT_EQ(clipboard_.GetText(), u"") << "read while held";
  clipboard_.SetText(u"skipped");

  SetEvent(release);
  holder.join();
  CloseHandle(opened);
  CloseHandle(release);
  EXPECT_EQ(clipboard_.GetText(), u"before") << "the write while held was not skipped";
}

}  // namespace
}  // namespace koropon
