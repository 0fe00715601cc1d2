/*
 * Drives an AboutWindow through its public events, with fakes for the settings, view, event pump
 * and shells, and checks what reached them. ShowAbout creates the window, lets a pass of pending
 * events run, draws and renders the content, then shows it; a reload repeats the middle part. The
 * view, pump and main shell share one event log, so a test can check order across them and clear
 * it to look at a single step. Contact position, banner and link look survive a reload but not a
 * close.
 */
#include "about/about_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "about/about_fakes.h"
#include "about/about_layout.h"
#include "about/contacts.h"
#include "fakes/fake_profile.h"
#include "fakes/fake_system.h"
#include "text/utf.h"

namespace koropon {
namespace {

using testing::FakeAboutView;
using testing::FakeProfile;
using testing::FakeShell;
using testing::FakeSurface;
using testing::PassPump;
using Kind = FakeSurface::Kind;

// SettingsStore joins this path from the folder, separator and name given in the fixture, and
// FakeProfile keys its values by it, so the spelling must match.
const std::u16string kFile = u"C:\\Program\\ころぽんナビ.ini";

// Members are built in declaration order and later ones are given earlier ones, so the log stands
// above its users and the window under test comes last. GoogleTest makes a new fixture for each
// test, so no stored value or count carries over.
struct AboutWindowTest : ::testing::Test {
  testing::EventLog log;
  FakeProfile profile;
  SettingsStore store{profile, {u"C:\\Program", u"ころぽんナビ", u'\\'}};
  FakeAboutView view{log};
  PassPump pump{log};
  FakeShell shell{log};
  testing::EventLog detached_log;
  FakeShell detached_shell{detached_log};
  bool main_loaded = true;
  int closed = 0;
  // The last callback returns the same number on each call, so colours that change on a reload
  // cannot owe the change to it.
  AboutWindow about{{u"ころぽんナビ", 1, 0, 0},
                    store,
                    {view, pump, shell, detached_shell},
                    {[this] { return main_loaded; }, [this] { ++closed; }},
                    [] { return std::uint64_t{42}; }};

  // Writes straight into the fake, as an edit from outside would; an open window shows the value
  // only after its load step runs again.
  void StoreCount(const std::u16string& value) {
    profile.values[{kFile, u"データ", u"起動回数"}] = value;
  }
  std::vector<Rgb> TitleColours() {
    std::vector<Rgb> colours;
    for (const auto& c : view.surface().Of(Kind::Color)) colours.push_back(c.color);
    return colours;
  }
  std::string Shown(const std::u16string& text) { return ToUtf8(text); }
};

TEST_F(AboutWindowTest, InformationLoadsThenShowsTheWindow) {
  StoreCount(u"5");
  about.ShowAbout();
  EXPECT_TRUE(about.AboutOpen());
  // The event pass falls between creation and the first render, so a command can arrive while the
  // window exists but is still blank.
  EXPECT_EQ(log.Matching({"view.", "pump."}),
            (std::vector<std::string>{"view.create", "pump.pending", "view.render", "view.show"}));
  // The title went to the surface before the window was shown, over the draw mode the
  // window starts with.
  const auto& calls = view.surface().calls;
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().kind, Kind::Mode);
  EXPECT_EQ(calls.front().mode, DrawMode::NotCopyPen);
  EXPECT_EQ(view.surface().Of(Kind::Character).size(), 8u);
  const auto positions = view.surface().Of(Kind::Position);
  // Eight cells of 30 pixels: the first starts at 45, the last at 45 + 7 × 30 = 255, and the line
  // ends one cell later at 285.
  EXPECT_EQ(positions.front().x, 45);
  EXPECT_EQ(positions.back().x, 255);
  const auto line = view.surface().Of(Kind::Line).at(0);
  EXPECT_EQ(line.x, 45);
  EXPECT_EQ(line.x2, 285);
  EXPECT_EQ(line.y, 33);

  const AboutContent& shown = view.rendered;
  EXPECT_EQ(Shown(shown.count_text), "5回目の起動です");
  EXPECT_EQ(Shown(shown.release_text),
            "1回目の公開です。\r\nそれ以外にいままで0回の改変と0回のちいさな更新がありました。"
            "\r\n(Ver.1.0.0)");
  EXPECT_EQ(shown.icon, AboutIcon::MainWindow);
  // The design state of the contact part.
  EXPECT_EQ(shown.selector, 0);
  EXPECT_EQ(shown.banner, BannerPicture::SiteSecond);
  EXPECT_EQ(shown.link_look, LinkLook::Rest);
  EXPECT_EQ(shown.contact_caption, ContactEntries()[0].caption);
  EXPECT_EQ(shown.link_text, ContactEntries()[0].text);
  // The count is read with the program's selector and the default "0".
  ASSERT_EQ(profile.calls.size(), 1u);
  EXPECT_EQ(profile.calls[0].file, kFile);
}

// Leading blanks are skipped and digits count up to the first other character: "12abc" gives 12,
// while "x1" does not start with a digit and gives 0.
TEST_F(AboutWindowTest, CountTextForStoredValues) {
  struct Row {
    const char* name;
    bool present;
    std::u16string stored;
    const char* shown;
  };
  const Row rows[] = {
      {"absent", false, u"", "0回目の起動です"},
      {"empty", true, u"", "0回目の起動です"},
      {"12abc", true, u"12abc", "12回目の起動です"},
      {"blank before", true, u" 7", "7回目の起動です"},
      {"first launch", true, u"1", "1回目の起動です"},
      {"not a number", true, u"x1", "0回目の起動です"},
  };
  for (const Row& row : rows) {
    profile.values.clear();
    if (row.present) StoreCount(row.stored);
    about.ShowAbout();
    EXPECT_EQ(Shown(view.rendered.count_text), row.shown) << row.name;
    // Without the close, the next ShowAbout would find the window open and leave this row's text
    // standing.
    about.OnCloseClicked();
  }
}

TEST_F(AboutWindowTest, InformationAgainChangesNothing) {
  about.ShowAbout();
  const std::vector<Rgb> colours = TitleColours();
  about.OnSelectorChanged(2);
  const AboutContent before = view.rendered;
  log.Clear();
  about.ShowAbout();
  EXPECT_TRUE(log.All().empty()) << "no second window, no second load step";
  EXPECT_EQ(view.creates, 1);
  EXPECT_EQ(TitleColours(), colours);
  EXPECT_EQ(view.rendered, before);
}

TEST_F(AboutWindowTest, SelectorAppliesItsEntry) {
  about.ShowAbout();
  const auto& entries = ContactEntries();
  struct Row {
    std::vector<std::int16_t> moves;
    int entry;  // the entry shown at the end
    BannerPicture banner;
  };
  // The rows share one open window, so each starts from what the row before left and therefore
  // begins with a valid move. In {2, 4}, position 2 is applied and 4 is ignored, which leaves
  // entry 2.
  const Row rows[] = {
      {{1, 0}, 0, BannerPicture::Site},  // no longer the design picture
      {{1}, 1, BannerPicture::Site},     {{2}, 2, BannerPicture::Site},
      {{3}, 3, BannerPicture::Music},    {{3, 0}, 0, BannerPicture::Site},
      {{2, 4}, 2, BannerPicture::Site},  // beyond the range: nothing changes
      {{1, -1}, 1, BannerPicture::Site},
  };
  for (const Row& row : rows) {
    std::string moves;
    for (std::int16_t m : row.moves) moves += std::to_string(m) + " ";
    SCOPED_TRACE("moves " + moves);
    for (std::int16_t m : row.moves) about.OnSelectorChanged(m);
    const ContactEntry& entry = entries[static_cast<std::size_t>(row.entry)];
    EXPECT_EQ(view.rendered.selector, row.entry);
    EXPECT_EQ(view.rendered.contact_caption, entry.caption);
    EXPECT_EQ(view.rendered.link_text, entry.text);
    EXPECT_EQ(view.rendered.banner, row.banner);
    about.OnLinkClicked();  // hands the shell the entry's link
    ASSERT_FALSE(shell.executed.empty());
    EXPECT_EQ(shell.executed.back().second, entry.link);
  }
}

TEST_F(AboutWindowTest, OutOfRangePositionsRenderNothing) {
  about.ShowAbout();
  const int renders = view.renders;
  about.OnSelectorChanged(4);
  about.OnSelectorChanged(-1);
  about.OnSelectorChanged(32767);
  EXPECT_EQ(view.renders, renders);
  EXPECT_EQ(view.rendered.banner, BannerPicture::SiteSecond);
}

TEST_F(AboutWindowTest, HighlightFollowsThePointer) {
  about.ShowAbout();
  struct Step {
    bool over_link;
    LinkLook look;
  };
  // The repeated looks matter: the second Hover changes nothing visible yet must still cause one
  // render, so skipping equal states would fail here.
  const Step steps[] = {{true, LinkLook::Hover},
                        {true, LinkLook::Hover},
                        {false, LinkLook::Rest},
                        {false, LinkLook::Rest},
                        {true, LinkLook::Hover}};
  int step = 0;
  for (const Step& s : steps) {
    const int renders = view.renders;
    s.over_link ? about.OnMouseOverLink() : about.OnMouseOverWindow();
    EXPECT_EQ(view.rendered.link_look, s.look) << "step " << step;
    EXPECT_EQ(view.renders, renders + 1) << "set again on every move, step " << step;
    ++step;
  }
}

TEST_F(AboutWindowTest, LinkClickHandsTheShellTheEntrysLink) {
  about.ShowAbout();
  for (std::int16_t position = 0; position < kContactCount; ++position) {
    shell.executed.clear();
    about.OnSelectorChanged(position);
    about.OnLinkClicked();
    const ContactEntry& entry = ContactEntries()[static_cast<std::size_t>(position)];
    ASSERT_EQ(shell.executed.size(), 1u) << "entry " << position;
    EXPECT_EQ(shell.executed[0].first, ShellVerb::Open) << "entry " << position;
    EXPECT_EQ(shell.executed[0].second, entry.link) << "entry " << position;
  }
  // The design state is the mail entry, given as a mailto: link.
  about.OnCloseClicked();
  // The loop left the last entry selected; closing and opening again brings back entry 0 without a
  // selector event.
  about.ShowAbout();
  shell.executed.clear();
  about.OnLinkClicked();
  ASSERT_EQ(shell.executed.size(), 1u);
  EXPECT_EQ(Shown(shell.executed[0].second), "mailto:" + Shown(view.rendered.link_text));
  EXPECT_TRUE(detached_shell.executed.empty());
}

TEST_F(AboutWindowTest, AfterExitTheWindowKeepsWorkingWithoutTheMainWindow) {
  StoreCount(u"3");
  about.ShowAbout();
  main_loaded = false;  // exit unloaded the main window
  StoreCount(u"4");     // edited meanwhile
  // The load step asks again whether the main window is loaded and reads the count again, so both
  // icon and text change.
  about.OnReloadClicked();
  EXPECT_EQ(view.rendered.icon, AboutIcon::ProgramResources);
  EXPECT_EQ(Shown(view.rendered.count_text), "4回目の起動です");
  about.OnSelectorChanged(1);
  about.OnLinkClicked();
  EXPECT_TRUE(shell.executed.empty()) << "the main window's shell is not used";
  ASSERT_EQ(detached_shell.executed.size(), 1u);
  EXPECT_EQ(detached_shell.executed[0].second, ContactEntries()[1].link);
  about.OnCloseClicked();
  EXPECT_EQ(closed, 1);
}

TEST_F(AboutWindowTest, ReloadClearsThenRunsTheLoadStepAgain) {
  StoreCount(u"2");
  about.ShowAbout();
  about.OnSelectorChanged(3);
  about.OnMouseOverLink();
  const std::vector<Rgb> first = TitleColours();
  // Dropping the opening's calls makes the Clear the first recorded call and leaves only the
  // reload's colours and eight characters to compare.
  view.surface().calls.clear();
  StoreCount(u"9");
  log.Clear();
  about.OnReloadClicked();
  const auto& calls = view.surface().calls;
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().kind, Kind::Clear);
  EXPECT_EQ(view.surface().Of(Kind::Character).size(), 8u);
  EXPECT_NE(TitleColours(), first) << "fresh colours";
  EXPECT_EQ(Shown(view.rendered.count_text), "9回目の起動です");
  EXPECT_EQ(log.Count("pump.pending"), 1);
  EXPECT_EQ(log.Count("view.show"), 0);
  // The contact part keeps its state.
  EXPECT_EQ(view.rendered.selector, 3);
  EXPECT_EQ(view.rendered.banner, BannerPicture::Music);
  EXPECT_EQ(view.rendered.link_look, LinkLook::Hover);
}

TEST_F(AboutWindowTest, CloseUnloadsAndTheNextOpeningStartsFromTheDesign) {
  about.ShowAbout();
  about.OnSelectorChanged(3);
  about.OnMouseOverLink();
  about.OnCloseClicked();
  EXPECT_FALSE(about.AboutOpen());
  EXPECT_FALSE(view.exists);
  EXPECT_EQ(closed, 1);
  about.OnCloseClicked();  // a second close has nothing to close
  EXPECT_EQ(closed, 1);

  about.ShowAbout();
  EXPECT_EQ(view.creates, 2);
  EXPECT_EQ(view.rendered.selector, 0);
  EXPECT_EQ(view.rendered.banner, BannerPicture::SiteSecond);
  EXPECT_EQ(view.rendered.link_look, LinkLook::Rest);
  // The click proves that the window's own position was reset too, not just the content it
  // rendered.
  about.OnLinkClicked();
  ASSERT_FALSE(shell.executed.empty());
  EXPECT_EQ(shell.executed.back().second, ContactEntries()[0].link);
}

TEST_F(AboutWindowTest, NoWindowCouldBeMade) {
  // Creation fails before the event pass, so nothing is drawn or shown and the window counts as
  // closed; the failure leaves no state that blocks a later attempt.
  view.fail_create = true;
  about.ShowAbout();
  EXPECT_FALSE(about.AboutOpen()) << "exit must not wait for a window that is not there";
  EXPECT_EQ(log.Count("pump.pending"), 0);
  EXPECT_EQ(log.Count("view.show"), 0);
  EXPECT_TRUE(view.surface().calls.empty());
  view.fail_create = false;
  about.ShowAbout();
  EXPECT_TRUE(about.AboutOpen()) << "the next 情報 tries again";
}

TEST_F(AboutWindowTest, EventsOfAClosedWindowDoNothing) {
  about.ShowAbout();
  about.OnCloseClicked();
  log.Clear();
  view.surface().calls.clear();
  about.OnSelectorChanged(1);
  about.OnMouseOverLink();
  about.OnMouseOverWindow();
  about.OnLinkClicked();
  about.OnReloadClicked();
  EXPECT_TRUE(log.All().empty());
  EXPECT_TRUE(view.surface().calls.empty());
}

// The pump calls during_pass while the outer ShowAbout is still inside its load step. A nested
// ShowAbout must see the window as open already, or a second load step would start inside the
// first. After a nested close, the outer call must notice that the window is gone and stop before
// drawing or showing.
TEST_F(AboutWindowTest, CommandsInsideTheLoadStepsEventPass) {
  struct Row {
    const char* name;
    std::function<void()> during_pass;
    bool open_after;
    int creates, shows, characters;
  };
  const Row rows[] = {
      {"情報 again makes no second window", [this] { about.ShowAbout(); }, true, 1, 1, 8},
      {"closed before it was drawn", [this] { about.OnCloseClicked(); }, false, 1, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    log.Clear();
    view.creates = 0;
    pump.during_pass = row.during_pass;
    about.ShowAbout();
    EXPECT_EQ(about.AboutOpen(), row.open_after);
    EXPECT_EQ(view.creates, row.creates);
    EXPECT_EQ(log.Count("view.show"), row.shows);
    // The rows do not clear the surface, so the second row's 0 relies on a new window starting
    // with an empty record after the first row's 8.
    EXPECT_EQ(static_cast<int>(view.surface().Of(Kind::Character).size()), row.characters);
    if (about.AboutOpen()) about.OnCloseClicked();
  }
}

}  // namespace
}  // namespace koropon
