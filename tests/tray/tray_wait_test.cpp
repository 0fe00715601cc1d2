// When the icon docks and when the user is asked, on a fake clock: the host at start, a
// host that comes late (a status-notifier host, an XEmbed tray with its grace), the one
// question and both answers.
#include "tray/tray_wait.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace koropon {
namespace {

// Milliseconds, passed to every TrayWait here. A question is due once 10000 have gone by since
// Start, and an XEmbed tray found late must stay for 1000 before it is docked.
constexpr std::uint32_t kAskAfter = 10000;
constexpr std::uint32_t kGrace = 1000;
constexpr TrayHostKind kNone = TrayHostKind::None;
constexpr TrayHostKind kSni = TrayHostKind::StatusNotifier;
constexpr TrayHostKind kXEmbed = TrayHostKind::XEmbed;

// Start and Look hand the probed host and the time to TrayWait; Wait and End are the user's two
// answers, Answer(true) and Answer(false).
enum class Op { Start, Look, Wait, End };

struct Step {
  Op op;
  TrayHostKind host;  // what the probe sees (Start, Look)
  // Unused for Wait and End, since Answer takes no time; there it only places the answer in the
  // story.
  std::uint32_t now;
  TrayWaitSteps expected;
};

struct WaitCase {
  const char* name;
  std::vector<Step> steps;
};

// Members not named keep their defaults, so kNothing is the plain default result and the others
// differ from it in one member.
const TrayWaitSteps kNothing{};
const TrayWaitSteps kDockSni{.dock = kSni};
const TrayWaitSteps kDockXEmbed{.dock = kXEmbed};
const TrayWaitSteps kAsk{.ask = true};

// Times are absolute and each row builds on the ones before it. With an XEmbed tray seen at 3000,
// gone at 3500 and back at 3750, 4500 is still too early because only 750 have passed since its
// return; it docks at 4750. In the wrap case the start is 4096 short of the wrap, so the question
// falls due at 0x1710, a smaller number than the start: only an unsigned difference gives 10000.
// The second Start at 5000 neither docks its host nor moves the question from 10000 to 15000.
const WaitCase kCases[] = {
    {"status-notifier host at start", {{Op::Start, kSni, 0, kDockSni}}},
    {"XEmbed tray at start docks without grace", {{Op::Start, kXEmbed, 0, kDockXEmbed}}},
    {"host one second late",
     {{Op::Start, kNone, 0, kNothing},
      {Op::Look, kNone, 250, kNothing},
      {Op::Look, kSni, 1000, kDockSni},
      {Op::Look, kSni, 1250, kNothing}}},
    {"XEmbed tray late waits its grace",
     {{Op::Start, kNone, 0, kNothing},
      {Op::Look, kXEmbed, 3000, kNothing},
      {Op::Look, kXEmbed, 3999, kNothing},
      {Op::Look, kXEmbed, 4000, kDockXEmbed}}},
    {"status-notifier host within the XEmbed grace is taken",
     {{Op::Start, kNone, 0, kNothing},
      {Op::Look, kXEmbed, 3000, kNothing},
      {Op::Look, kSni, 3500, kDockSni}}},
    {"an XEmbed tray that went away starts its grace again",
     {{Op::Start, kNone, 0, kNothing},
      {Op::Look, kXEmbed, 3000, kNothing},
      {Op::Look, kNone, 3500, kNothing},
      {Op::Look, kXEmbed, 3750, kNothing},
      {Op::Look, kXEmbed, 4500, kNothing},
      {Op::Look, kXEmbed, 4750, kDockXEmbed}}},
    {"asked once after ten seconds",
     {{Op::Start, kNone, 0, kNothing},
      {Op::Look, kNone, 9999, kNothing},
      {Op::Look, kNone, 10000, kAsk},
      {Op::Look, kNone, 20000, kNothing},
      {Op::Look, kNone, 60000, kNothing}}},
    {"the tray comes while the question is open: it closes",
     {{Op::Start, kNone, 0, kNothing},
      {Op::Look, kNone, 10000, kAsk},
      {Op::Look, kSni, 30000, {.dock = kSni, .close_ask = true}}}},
    {"待つ keeps waiting without a second question",
     {{Op::Start, kNone, 0, kNothing},
      {Op::Look, kNone, 10000, kAsk},
      {Op::Wait, kNone, 12000, kNothing},
      {Op::Look, kNone, 40000, kNothing},
      {Op::Look, kXEmbed, 60000, kNothing},
      {Op::Look, kXEmbed, 61000, kDockXEmbed}}},
    {"終了 ends and stops waiting",
     {{Op::Start, kNone, 0, kNothing},
      {Op::Look, kNone, 10000, kAsk},
      {Op::End, kNone, 11000, {.end = true}},
      {Op::Look, kSni, 12000, kNothing}}},
    {"an answer with no question open does nothing",
     {{Op::Start, kNone, 0, kNothing}, {Op::End, kNone, 100, kNothing}}},
    {"the millisecond clock wraps while waiting",
     {{Op::Start, kNone, 0xFFFFF000u, kNothing},
      {Op::Look, kNone, 0xFFFFFFFFu, kNothing},
      {Op::Look, kNone, 0x00001000u, kNothing},
      {Op::Look, kNone, 0xFFFFF000u + kAskAfter, kAsk}}},
    {"a second start while waiting changes nothing",
     {{Op::Start, kNone, 0, kNothing},
      {Op::Start, kSni, 5000, kNothing},
      {Op::Look, kNone, 10000, kAsk}}},
};

TEST(TrayWait, Table) {
  for (const WaitCase& c : kCases) {
    // A new object for each case, kept through its steps, because what a step returns depends on
    // the earlier ones.
    TrayWait wait(kAskAfter, kGrace);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      TrayWaitSteps got;
      switch (s.op) {
        case Op::Start:
          got = wait.Start(s.host, s.now);
          break;
        case Op::Look:
          got = wait.Look(s.host, s.now);
          break;
        case Op::Wait:
          got = wait.Answer(true);
          break;
        case Op::End:
          got = wait.Answer(false);
          break;
      }
      // Compared as a number first so that a wrong host is readable in the failure; the
      // whole-struct check below covers the rest.
      EXPECT_EQ(static_cast<int>(got.dock), static_cast<int>(s.expected.dock))
          << c.name << ", step " << i;
      EXPECT_EQ(got, s.expected) << c.name << ", step " << i;
    }
  }
}

TEST(TrayWait, AtLoginWaitsQuietlyForALateTray) {
  TrayWait wait(kAskAfter, kGrace, /*ask=*/false);
  EXPECT_EQ(wait.Start(kNone, 0), kNothing);
  // The first look is exactly when the question would be due, the later ones well past it.
  for (const std::uint32_t now : {kAskAfter, 2 * kAskAfter, 600000u}) {
    EXPECT_EQ(wait.Look(kNone, now), kNothing) << now;
  }
  EXPECT_EQ(wait.Answer(false), kNothing) << "no question to answer";
  // The answer refused above must not have ended the wait: a host arriving after ten minutes still
  // docks at its first look.
  EXPECT_EQ(wait.Look(kSni, 600250), kDockSni);
}

}  // namespace
}  // namespace koropon
