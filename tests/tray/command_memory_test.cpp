// Memory with use, in the program's own logic: the commands keep nothing from one run to the
// next. Every allocation of this test program is counted (the global operator new and delete
// are replaced here, which is why it is a program of its own); after a first round of
// commands has settled, many more leave exactly as many blocks alive.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "fakes/test_program.h"

namespace {
std::atomic<long> live_blocks{0};
}  // namespace

void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  live_blocks.fetch_add(1, std::memory_order_relaxed);
  return block;
}
void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  live_blocks.fetch_sub(1, std::memory_order_relaxed);
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace koropon {
namespace {

using testing::TestProgram;

// One round as a user gives it: each menu popped from the icon, folder commands of the
// table's kinds (a system folder, a custom folder, the program's own, the clipboard's) with
// the path copied, and each toggle twice.
void Round(TestProgram& p) {
  auto& menus = p.fakes.menus.answers;
  for (const std::int16_t entry : {0, 1, 8, 12, 13}) {
    p.fakes.clipboard.text = u"C:\\Copied\\file.txt";
    menus.push_back(MenuChoice{u"ころぽん", entry});
    p.window.PopupMenu(TrayMenu::Folder);
  }
  for (const char16_t* option : {u"エクスプローラで開く", u"いつでもフォルダを開く"}) {
    for (int twice = 0; twice < 2; ++twice) {
      menus.push_back(MenuChoice{option, std::nullopt});
      p.window.PopupMenu(TrayMenu::Settings);
    }
  }
  // What the fakes recorded goes: only the program's own blocks are left to count.
  p.fakes.log.Clear();
  p.fakes.profile.calls.clear();
  p.fakes.menus.shown.clear();
  p.fakes.pump.waits.clear();
}

TEST(CommandMemory, ManyCommandsKeepNothing) {
  TestProgram p;
  p.fakes.Store(u"フォルダ", u"カスタム1", u"C:\\Work");
  p.fakes.Store(u"フォルダ", u"フルパスをコピー", u"True");
  p.Start();
  for (int i = 0; i < 3; ++i) Round(p);
  const long settled = live_blocks.load();
  for (int i = 0; i < 100; ++i) Round(p);
  EXPECT_EQ(live_blocks.load(), settled) << "blocks alive after 100 more rounds";
  // The rounds ran their commands.
  EXPECT_EQ(p.fakes.clipboard.text, u"C:\\Copied");
}

}  // namespace
}  // namespace koropon
