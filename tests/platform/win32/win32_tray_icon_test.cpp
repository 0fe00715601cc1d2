// The tray icon's records as handed to Shell_NotifyIconW, and the hidden window's routing
// of the tray's notifications.
#include "platform/win32/win32_tray_icon.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fakes/recorded_events.h"
#include "platform/win32/win32_hidden_window.h"
#include "platform/win32/win32_text.h"
#include "tray/application.h"

namespace koropon {
namespace {

// Works on a real hidden window and the real shell. Every record tray_ sends passes through the
// fixture's callback, which keeps a copy in sent_ and then hands it on, so a test can check both
// the record and the shell's answer. tray_ must stay the last member: its initializer uses window_
// and normal_, and its callbacks reach busy_ and sent_, so all four have to be built before it and
// destroyed after it.
class TrayIconTest : public ::testing::Test {
 protected:
  Win32HiddenWindow window_{GetModuleHandleW(nullptr), nullptr, nullptr};
  // Both are shared system icons, so nothing here has to destroy them.
  HICON normal_ = LoadIconW(nullptr, IDI_APPLICATION);
  HICON busy_ = LoadIconW(nullptr, IDI_INFORMATION);
  // Every record handed to the shell, with its message, as it was at that moment.
  std::vector<std::pair<DWORD, NOTIFYICONDATAW>> sent_;
  Win32TrayIcon tray_{window_.Handle(), normal_, [this] { return busy_; },
                      [this](DWORD message, NOTIFYICONDATAW& record) {
                        // Copied before the shell sees it, so a refused record is kept as well.
                        sent_.emplace_back(message, record);
                        return Win32TrayIcon::SendToShell(message, record);
                      }};

  // NIM_ADD is 0 too, so a 0 from here does not tell an add from nothing sent; ExpectRecord checks
  // sent_ first.
  DWORD LastMessage() const { return sent_.empty() ? 0 : sent_.back().first; }
  // Needs at least one record. The reference ends with the next record sent, since sent_ may then
  // move its elements.
  const NOTIFYICONDATAW& LastSent() const { return sent_.back().second; }

  // A failed ASSERT leaves only this helper and the calling test runs on; `row` names the step in
  // the failure text.
  void ExpectRecord(const char* row, DWORD message, HICON icon) {
    SCOPED_TRACE(row);
    ASSERT_FALSE(sent_.empty());
    const NOTIFYICONDATAW& sent = LastSent();
    EXPECT_EQ(LastMessage(), message);
    EXPECT_EQ(sent.cbSize, sizeof(NOTIFYICONDATAW));
    EXPECT_EQ(sent.hWnd, window_.Handle());
    EXPECT_EQ(sent.uID, 1u);
    // Compared whole rather than bit by bit, so a leftover NIF_INFO would fail here too.
    EXPECT_EQ(sent.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(sent.uCallbackMessage, 0x200u);
    EXPECT_EQ(sent.hIcon, icon);
    // The tip goes along with every change, unchanged.
    EXPECT_EQ(FromWide(sent.szTip), kTrayTip);
  }
};

TEST_F(TrayIconTest, EachOperationSendsTheRecordWithItsImage) {
  // With one handle for both images, the icon checks below could not tell them apart.
  ASSERT_NE(normal_, busy_);
  struct Step {
    const char* row;
    std::function<bool(Win32TrayIcon&)> act;
    DWORD message;
    bool busy;
  };
  // The steps share one icon and run in this order. The delete expects the normal image because
  // the step before it switched back from busy.
  const std::vector<Step> steps = {
      {"add", [](Win32TrayIcon& t) { return t.Add(TrayImage::Normal, kTrayTip); }, NIM_ADD, false},
      {"modify to busy", [](Win32TrayIcon& t) { return t.Modify(TrayImage::Busy); }, NIM_MODIFY,
       true},
      {"modify back", [](Win32TrayIcon& t) { return t.Modify(TrayImage::Normal); }, NIM_MODIFY,
       false},
      {"delete", [](Win32TrayIcon& t) { return t.Delete(); }, NIM_DELETE, false},
  };
  for (const Step& step : steps) {
    EXPECT_TRUE(step.act(tray_)) << step.row << ": the shell refused the record";
    ExpectRecord(step.row, step.message, step.busy ? busy_ : normal_);
  }
}

TEST_F(TrayIconTest, TaskbarCreatedAddsTheIconAgainWithItsCurrentImage) {
  window_.OnTaskbarCreated([this] { tray_.ReAdd(); });
  tray_.Add(TrayImage::Normal, kTrayTip);
  tray_.Modify(TrayImage::Busy);
  // RegisterWindowMessageW gives the same number for the same name, so this matches the window's
  // own registration. SendMessageW returns only after the window has handled the message, so the
  // record is already in sent_.
  SendMessageW(window_.Handle(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  ExpectRecord("re-added while busy", NIM_ADD, busy_);
}

TEST_F(TrayIconTest, TaskbarCreatedAfterExitAddsNothing) {
  window_.OnTaskbarCreated([this] { tray_.ReAdd(); });
  tray_.Add(TrayImage::Normal, kTrayTip);
  tray_.Delete();
  SendMessageW(window_.Handle(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  // The delete is still the last record, so ReAdd sent nothing after it.
  EXPECT_EQ(LastMessage(), static_cast<DWORD>(NIM_DELETE));
}

TEST_F(TrayIconTest, LongTipIsCutWithoutSplittingACharacter) {
  // The field's size in UTF-16 units, the closing null included: a field of 128 holds a tip of
  // 127.
  constexpr std::size_t kField = sizeof(NOTIFYICONDATAW{}.szTip) / sizeof(wchar_t);
  struct Row {
    const char* row;
    std::u16string tip;
    std::u16string expected;
  };
  // With a field of 128 this is 126 units, and the emoji's two make 128. A plain cut at 127 would
  // keep half of the pair, so the whole pair has to go and 126 units remain.
  const std::u16string fill(kField - 2, u'a');
  const std::vector<Row> rows = {
      {"fits exactly", std::u16string(kField - 1, u'あ'), std::u16string(kField - 1, u'あ')},
      {"one too long", std::u16string(kField, u'あ'), std::u16string(kField - 1, u'あ')},
      {"pair across the cut", fill + u"😀", fill},
  };
  for (const Row& row : rows) {
    tray_.Add(TrayImage::Normal, row.tip);
    EXPECT_EQ(FromWide(LastSent().szTip), row.expected) << row.row;
    // Removed after each row, so that the next Add starts without an icon.
    tray_.Delete();
  }
}

TEST_F(TrayIconTest, NotifyShowsOneBalloonAndOnlyWhileTheIconIsThere) {
  tray_.Notify(u"ころぽんナビ", u"never shown");
  EXPECT_TRUE(sent_.empty());  // nothing sent: no icon
  tray_.Add(TrayImage::Normal, kTrayTip);
  // Longer than the balloon's text field by itself, so the cut falls among these one-unit
  // characters, well after the message.
  const std::u16string long_text(300, u'表');
  tray_.Notify(u"ころぽんナビ", u"次のフォルダが見つかりません。\n" + long_text);
  const NOTIFYICONDATAW& sent = LastSent();
  EXPECT_EQ(LastMessage(), static_cast<DWORD>(NIM_MODIFY));
  EXPECT_NE(sent.uFlags & NIF_INFO, 0u);
  EXPECT_EQ(sent.dwInfoFlags, static_cast<DWORD>(NIIF_WARNING));
  EXPECT_EQ(FromWide(sent.szInfoTitle), u"ころぽんナビ");
  const std::u16string info = FromWide(sent.szInfo);
  EXPECT_EQ(info.size(), sizeof(sent.szInfo) / sizeof(wchar_t) - 1);  // cut to the field
  EXPECT_EQ(info.substr(0, 16), u"次のフォルダが見つかりません。\n");
  // The next image change carries no balloon again.
  tray_.Modify(TrayImage::Busy);
  // Fetched anew, because the Modify above added a record and `sent` may no longer be valid.
  EXPECT_EQ(LastSent().uFlags & NIF_INFO, 0u);
  tray_.Delete();
}

TEST(HiddenWindow, IsAnUnshownTopLevelToolWindowCalledForm1) {
  const Win32HiddenWindow window(GetModuleHandleW(nullptr), nullptr, nullptr);
  const HWND handle = window.Handle();
  ASSERT_NE(handle, nullptr);
  wchar_t title[32] = {};
  GetWindowTextW(handle, title, 32);
  EXPECT_EQ(FromWide(title), u"Form1");
  EXPECT_FALSE(IsWindowVisible(handle));
  EXPECT_NE(GetWindowLongPtrW(handle, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  // Not message-only: only top-level windows hear the TaskbarCreated broadcast.
  EXPECT_EQ(GetAncestor(handle, GA_PARENT), GetDesktopWindow());
}

// The icon's notifications carry the mouse message in the low word of lParam; only a button
// going down asks for a menu.
TEST(HiddenWindow, ButtonsDownOnTheIconAskForTheMenus) {
  Win32HiddenWindow window(GetModuleHandleW(nullptr), nullptr, nullptr);
  testing::RecordedEvents events;
  window.SetEvents(events);
  struct Row {
    const char* row;
    LPARAM lparam;
    // A click also brings a button up, and a double click its own message; answering those as well
    // would ask for a menu more than once.
    const char* heard;  // null: nothing
  };
  const std::vector<Row> rows = {
      {"right button down", WM_RBUTTONDOWN, "menu folder"},
      {"left button down", WM_LBUTTONDOWN, "menu settings"},
      {"icon id in the high word", (1 << 16) | WM_RBUTTONDOWN, "menu folder"},
      {"plain movement", WM_MOUSEMOVE, nullptr},
      {"left button up", WM_LBUTTONUP, nullptr},
      {"left double click", WM_LBUTTONDBLCLK, nullptr},
      {"right button up", WM_RBUTTONUP, nullptr},
      {"right double click", WM_RBUTTONDBLCLK, nullptr},
      {"middle button down", WM_MBUTTONDOWN, nullptr},
      {"nothing", 0, nullptr},
  };
  for (const Row& row : rows) {
    // Emptied for each row, so the comparison below also catches a second event.
    events.heard.clear();
    SendMessageW(window.Handle(), Win32TrayIcon::kCallbackMessage, 1, row.lparam);
    EXPECT_EQ(events.heard,
              row.heard ? std::vector<std::string>{row.heard} : std::vector<std::string>{})
        << row.row;
  }
}

// The default handling of WM_CLOSE destroys the window, so this also shows that the message is not
// passed on to it.
TEST(HiddenWindow, CloseRequestAsksForTheExitAndKeepsTheWindow) {
  Win32HiddenWindow window(GetModuleHandleW(nullptr), nullptr, nullptr);
  testing::RecordedEvents events;
  window.SetEvents(events);
  SendMessageW(window.Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(events.heard, std::vector<std::string>{"end exit"});
  EXPECT_TRUE(IsWindow(window.Handle()));
}

TEST(HiddenWindow, OnlyASessionThatReallyEndsAsksForTheEnd) {
  Win32HiddenWindow window(GetModuleHandleW(nullptr), nullptr, nullptr);
  testing::RecordedEvents events;
  window.SetEvents(events);
  // The query is answered yes and changes nothing; a cancelled end (FALSE) neither.
  EXPECT_TRUE(SendMessageW(window.Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF));
  // Windows sends this with FALSE when the end was called off after the query, for example because
  // another program refused.
  SendMessageW(window.Handle(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
  EXPECT_TRUE(events.heard.empty());
  SendMessageW(window.Handle(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_EQ(events.heard, std::vector<std::string>{"end session"});
}

}  // namespace
}  // namespace koropon
