// The Linux build's log: the core's lines land as warnings of their folder's category, and
// a link no handler takes leaves a koropon.shell warning.
#include "platform/qt/qt_log.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QString>
#include <QtGlobal>
#include <string>
#include <vector>

#include "platform/qt/qt_shell.h"

namespace koropon {
namespace {

// Messages are caught through a process-wide Qt message handler and compared as plain records. A
// CaughtLog installs Catch and empties the shared list, the code under test logs, and the test
// reads Caught() while the guard still lives. Handler and list are both global, so a test keeps
// one guard at a time.
struct Logged {
  QtMsgType type;
  std::string category;
  QString text;
};

std::vector<Logged>& Caught() {
  static std::vector<Logged> caught;
  return caught;
}

// Messages of other categories, such as Qt's own, are dropped, so the tests can demand exactly one
// record. The category pointer may be null, which std::string must not be built from.
void Catch(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const std::string category = context.category != nullptr ? context.category : "";
  if (category.rfind("koropon.", 0) == 0) Caught().push_back({type, category, text});
}

// Catches this program's categories while it lives, with the log port sent to Qt's log as
// the program sends it.
class CaughtLog {
 public:
  CaughtLog() : previous_(qInstallMessageHandler(&Catch)) {
    Caught().clear();
    SetLogSink(&QtLogSink);
  }
  ~CaughtLog() {
    SetLogSink(nullptr);
    qInstallMessageHandler(previous_);
  }
  CaughtLog(const CaughtLog&) = delete;
  CaughtLog& operator=(const CaughtLog&) = delete;

 private:
  QtMessageHandler previous_;
};

TEST(QtLog, EachAreaHasItsCategory) {
  const std::pair<LogArea, const char*> rows[] = {
      {LogArea::Settings, "koropon.settings"},   {LogArea::Folders, "koropon.folders"},
      {LogArea::Clipboard, "koropon.clipboard"}, {LogArea::Shell, "koropon.shell"},
      {LogArea::Menus, "koropon.menus"},
  };
  for (const auto& [area, category] : rows) {
    SCOPED_TRACE(category);
    const CaughtLog log;
    QtLogSink(area, u"書けません: \"x\"");
    ASSERT_EQ(Caught().size(), 1u);
    EXPECT_EQ(Caught()[0].type, QtWarningMsg);
    EXPECT_EQ(Caught()[0].category, category);
    EXPECT_EQ(Caught()[0].text, QStringLiteral("書けません: \"x\""));  // not quoted again
  }
}

TEST(QtLog, ALinkNoHandlerTakesIsLogged) {
  const CaughtLog log;
  QtShell shell(QDBusConnection(QStringLiteral("unconnected")));
  shell.Execute(ShellVerb::Open, u"koropon-nothing:abc");
  ASSERT_EQ(Caught().size(), 1u);
  EXPECT_EQ(Caught()[0].category, "koropon.shell");
  EXPECT_TRUE(Caught()[0].text.contains(QStringLiteral("koropon-nothing:abc")));
}

}  // namespace
}  // namespace koropon
