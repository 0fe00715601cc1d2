// Waiting for a tray as the program does it, with a probe the test answers and short
// waits: the icon docks when a host comes, the question shows once, closes by itself when
// the tray comes, and its two buttons keep waiting or end.
#include "platform/qt/qt_tray_docking.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QtTest/QTest>
#include <vector>

#include "platform/qt/qt_text.h"

namespace koropon {
namespace {

// Tests change `host` to make a tray appear between two looks, and compare `looks` to tell whether
// polling goes on.
class FakeProbe final : public TrayHostProbe {
 public:
  TrayHostKind Look() override {
    ++looks;
    return host;
  }
  TrayHostKind host = TrayHostKind::None;
  int looks = 0;
};

// With a look every 5 ms, about twelve fit in before the question is due at 60 ms.
constexpr TrayWaitTiming kQuick{.ask_after_ms = 60, .xembed_grace_ms = 30, .poll_ms = 5};

// Finds the box by object name among the top-level widgets, and gives null when there is none.
QMessageBox* Question() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == QLatin1String(kTrayQuestionObjectName))
      return qobject_cast<QMessageBox*>(widget);
  return nullptr;
}

// A closed box may still be listed among the widgets, so visibility is checked as well as
// existence.
bool QuestionShown() {
  QMessageBox* box = Question();
  return box != nullptr && box->isVisible();
}

// Wait for QuestionShown first, as the box is used without a null check. The caption must match
// the button's whole text.
void Press(const char16_t* caption) {
  for (QAbstractButton* button : Question()->buttons())
    if (button->text() == ToQString(caption)) return button->click();
  ADD_FAILURE() << "no button " << ToQString(caption).toStdString();
}

class QtTrayDockingTest : public ::testing::Test {
 protected:
  FakeProbe probe;
  std::vector<TrayHostKind> docked;
  int ended = 0;
  // Declared last and so destroyed first: it is given the probe, and its callbacks write to
  // `docked` and `ended`, which must outlive it.
  QtTrayDocking docking{probe, [this](TrayHostKind host) { docked.push_back(host); },
                        [this] { ++ended; }, kQuick};
};

TEST_F(QtTrayDockingTest, HostAtStartDocksAtOnceAndIsNotWatched) {
  probe.host = TrayHostKind::StatusNotifier;
  docking.Start();
  EXPECT_EQ(docked, std::vector<TrayHostKind>{TrayHostKind::StatusNotifier});
  EXPECT_FALSE(docking.Waiting());
  const int looks = probe.looks;
  // Ten poll intervals, so a timer still running would have raised the count.
  QTest::qWait(50);
  EXPECT_EQ(probe.looks, looks) << "no polling once docked";
}

TEST_F(QtTrayDockingTest, LateHostDocksAndClosesTheQuestion) {
  docking.Start();
  EXPECT_TRUE(docked.empty());
  ASSERT_TRUE(QTest::qWaitFor(QuestionShown, 5000));
  EXPECT_EQ(Question()->windowTitle(), QStringLiteral("ころぽんナビ"));

  probe.host = TrayHostKind::XEmbed;
  ASSERT_TRUE(QTest::qWaitFor([this] { return !docked.empty(); }, 5000));
  EXPECT_EQ(docked, std::vector<TrayHostKind>{TrayHostKind::XEmbed});
  // Checked with no further wait: the question must be gone by the time the docking has been
  // reported.
  EXPECT_FALSE(QuestionShown());
  EXPECT_EQ(ended, 0);
}

TEST_F(QtTrayDockingTest, WaitKeepsWaitingWithoutAskingAgain) {
  docking.Start();
  ASSERT_TRUE(QTest::qWaitFor(QuestionShown, 5000));
  Press(u"待つ");
  // More than three times the 60 ms after which the first question came.
  QTest::qWait(200);  // past another ask interval and more
  EXPECT_FALSE(QuestionShown());
  EXPECT_TRUE(docking.Waiting());

  // The answer must leave the polling alive, or this host would never be noticed.
  probe.host = TrayHostKind::StatusNotifier;
  ASSERT_TRUE(QTest::qWaitFor([this] { return !docked.empty(); }, 5000));
  EXPECT_EQ(ended, 0);
}

TEST_F(QtTrayDockingTest, EscapeKeepsWaiting) {
  docking.Start();
  ASSERT_TRUE(QTest::qWaitFor(QuestionShown, 5000));
  QTest::keyClick(Question(), Qt::Key_Escape);
  EXPECT_FALSE(QuestionShown());
  EXPECT_TRUE(docking.Waiting());
  EXPECT_EQ(ended, 0);
}

TEST_F(QtTrayDockingTest, EndEndsAndStopsWaiting) {
  docking.Start();
  ASSERT_TRUE(QTest::qWaitFor(QuestionShown, 5000));
  Press(u"終了");
  // The end callback has to run within the click, as no events are processed in between.
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(docking.Waiting());
  // A host that turns up after the end must not dock; 50 ms would cover ten looks.
  probe.host = TrayHostKind::StatusNotifier;
  QTest::qWait(50);
  EXPECT_TRUE(docked.empty());
}

TEST_F(QtTrayDockingTest, StopWhileAskingClosesTheQuestion) {
  docking.Start();
  ASSERT_TRUE(QTest::qWaitFor(QuestionShown, 5000));
  docking.Stop();
  EXPECT_FALSE(QuestionShown());
  probe.host = TrayHostKind::StatusNotifier;
  QTest::qWait(50);
  EXPECT_TRUE(docked.empty());
  // Stopping from outside closes the question without counting as the user's choice to end.
  EXPECT_EQ(ended, 0);
}

}  // namespace
}  // namespace koropon
