// Menu requests: handing one to the running instance or becoming the instance, and popping
// the requested menu only when a tray press would.
#include "tray/menu_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/test_program.h"
#include "ports/menu_channel.h"

namespace koropon {
namespace {

using testing::EventLog;
using testing::FakeEventPump;
using testing::FakeInstanceLock;
using testing::TestProgram;

// A running instance that answers from its `answers_from`-th attempt on (0: never).
class FakeMenuChannel : public MenuChannel {
 public:
  // The log is kept by reference and has to outlive the channel.
  explicit FakeMenuChannel(EventLog& log) : log_(log) {}
  bool Send(TrayMenu request) override {
    ++attempts;
    log_.Add("channel.send", request == TrayMenu::Folder ? u"folders" : u"settings");
    // Freed before the answer is given, so the lock is already available to the caller right after
    // this failed attempt.
    if (lock_to_free != nullptr && attempts == frees_lock_at) lock_to_free->available = true;
    return answers_from != 0 && attempts >= answers_from;
  }

  int answers_from = 0;
  int attempts = 0;
  // The instance ends at this attempt and its lock comes free.
  FakeInstanceLock* lock_to_free = nullptr;
  // 0 frees nothing, since attempts is at least 1 when it is compared.
  int frees_lock_at = 0;

 private:
  EventLog& log_;
};

// HandOverMenuRequest tries the channel, then the lock, then waits, and repeats until one succeeds
// or the time is used up. It returns true when a running instance took the request and false when
// this start has to carry on itself.
TEST(HandOverMenuRequest, RunningStartingOrNoInstance) {
  struct Row {
    const char* what;
    int answers_from;
    bool lock_free;
    bool handed_over;
    int attempts;
    std::uint32_t waited_ms;
    int acquires;
    int lock_free_from = 0;  // the instance ends at this attempt
  };
  // One try at once and one more after each wait of 100 ms.
  const int tries = static_cast<int>(kHandOverBudgetMs / 100 + 1);
  // An answer on the fourth try means three failed ones before it, each followed by one attempt at
  // the lock and a wait of 100 ms: 300 ms and 3 acquires. With the lock freed during the third
  // try, the third acquire succeeds after only 200 ms.
  const Row rows[] = {
      {"a running instance takes it at once, the lock untouched", 1, false, true, 1, 0, 0},
      {"no instance: this start claims the lock and becomes it", 0, true, false, 1, 0, 1},
      {"an instance still starting answers on the fourth try", 4, false, true, 4, 300, 3},
      {"an instance that ends while starting: this start becomes it", 0, false, false, 3, 200, 3,
       3},
      {"an instance that never answers: a plain second start", 0, false, false, tries,
       kHandOverBudgetMs, tries},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EventLog log;
    FakeMenuChannel channel(log);
    channel.answers_from = row.answers_from;
    FakeInstanceLock lock(log);
    lock.available = row.lock_free;
    channel.lock_to_free = &lock;
    channel.frees_lock_at = row.lock_free_from;
    FakeEventPump pump(log);
    EXPECT_EQ(HandOverMenuRequest(TrayMenu::Settings, channel, lock, pump), row.handed_over);
    EXPECT_EQ(channel.attempts, row.attempts);
    EXPECT_EQ(pump.now, row.waited_ms);
    EXPECT_EQ(log.Count("instance.acquire"), row.acquires);
    EXPECT_EQ(log.Count("pump.pending"), 0);
  }
}

// Both steps use the same lock, first to claim it and then in Load. Load has to go on without the
// second-start message, and the counter at 1 shows that the hand-over counted no launch of its
// own.
TEST(HandOverMenuRequest, TheClaimingStartCountsOnceAndPopsTheMenu) {
  TestProgram p;
  FakeMenuChannel channel(p.fakes.log);
  ASSERT_FALSE(HandOverMenuRequest(TrayMenu::Folder, channel, p.fakes.instance, p.fakes.pump));
  ASSERT_TRUE(p.window.Load());
  p.window.PopupMenu(TrayMenu::Folder);
  EXPECT_EQ(p.fakes.Stored(u"データ", u"起動回数"), u"1");
  EXPECT_EQ(p.fakes.log.Matching({"menus.", "message."}),
            (std::vector<std::string>{"menus.popup めいん"}));
}

TEST(RequestedMenu, OnlyWhenATrayPressWould) {
  enum class Stage { BeforeLoad, Resident, Refused, AboutOnly, Ended };
  struct Row {
    const char* what;
    Stage stage;
    TrayMenu request;
    std::vector<std::string> popups;
  };
  const Row rows[] = {
      {"folders while resident", Stage::Resident, TrayMenu::Folder, {"menus.popup めいん"}},
      {"settings while resident", Stage::Resident, TrayMenu::Settings, {"menus.popup めにゅー"}},
      {"before the load step", Stage::BeforeLoad, TrayMenu::Folder, {}},
      {"in a refused second instance", Stage::Refused, TrayMenu::Settings, {}},
      {"after exit with the about window open", Stage::AboutOnly, TrayMenu::Folder, {}},
      {"after exit", Stage::Ended, TrayMenu::Settings, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TestProgram p;
    // The lock has to be unavailable before Load runs, as the refusal is decided there.
    if (row.stage == Stage::Refused) p.fakes.instance.available = false;
    if (row.stage != Stage::BeforeLoad) p.window.Load();
    // The about window has to be open before 終了 is chosen; without it, exit goes straight to the
    // ended state.
    if (row.stage == Stage::AboutOnly) p.Choose(u"情報");
    if (row.stage == Stage::AboutOnly || row.stage == Stage::Ended) p.Choose(u"終了");
    // Drops the events of getting to the stage, leaving only what the request causes.
    p.fakes.log.Clear();
    p.window.PopupMenu(row.request);
    EXPECT_EQ(p.fakes.log.All(), row.popups);
  }
}

TEST(RequestedMenu, RequestsWhileAMenuIsOpenAreIgnored) {
  TestProgram p;
  p.Start();
  // Eleven requests for both menus arrive during one popup. None may be kept for later, or a
  // second popup would show in the log.
  p.fakes.menus.while_open = [&p] {
    for (int i = 0; i < 10; ++i)
      p.window.PopupMenu(i % 2 == 0 ? TrayMenu::Settings : TrayMenu::Folder);
    p.window.PopupMenu(TrayMenu::Settings);
  };
  p.window.PopupMenu(TrayMenu::Folder);
  EXPECT_EQ(p.fakes.log.All(), (std::vector<std::string>{"menus.popup めいん"}));
  // Once it has closed, the next request pops a menu again.
  p.window.PopupMenu(TrayMenu::Settings);
  EXPECT_EQ(p.fakes.log.Count("menus.popup"), 2);
}

TEST(RequestedMenu, AnEntryChosenInItRunsItsCommand) {
  TestProgram p;
  p.Start();
  // Choosing the option has to change both the mark in the menu and the stored text.
  p.fakes.menus.answers.push_back(MenuChoice{u"フルパスをコピー", std::nullopt});
  p.window.PopupMenu(TrayMenu::Settings);
  EXPECT_TRUE(p.SettingsEntry(u"フルパスをコピー").checked);
  EXPECT_EQ(p.fakes.Stored(u"フォルダ", u"フルパスをコピー"), u"True");
}

TEST(MenuRequestCode, RoundTripAndStrayCodes) {
  for (TrayMenu request : {TrayMenu::Folder, TrayMenu::Settings})
    EXPECT_EQ(MenuRequestFromCode(MenuRequestCode(request)), request);
  EXPECT_NE(MenuRequestCode(TrayMenu::Folder), MenuRequestCode(TrayMenu::Settings));
  // 0, 3 and the largest value belong to no menu; they have to give no request rather than fall
  // back to one of the two.
  for (std::uintptr_t stray : {std::uintptr_t{0}, std::uintptr_t{3}, ~std::uintptr_t{0}})
    EXPECT_EQ(MenuRequestFromCode(stray), std::nullopt);
}

}  // namespace
}  // namespace koropon
