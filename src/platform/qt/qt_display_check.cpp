#include "platform/qt/qt_display_check.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace koropon {

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Holds its own copies, since the context's category pointer is only borrowed during the handler
// call.
struct HeldMessage {
  QtMsgType type;
  QByteArray category;
  QString text;
};

QtMessageHandler g_previous = nullptr;
std::vector<HeldMessage>* g_held = nullptr;

void Pass(const HeldMessage& message) {
  const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
  if (g_previous != nullptr) {
    g_previous(message.type, context, message.text);
  } else {
    std::fprintf(stderr, "%s\n", qUtf8Printable(message.text));
  }
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  HeldMessage message{type, QByteArray(context.category), text};
  if (type != QtFatalMsg) {
    g_held->push_back(std::move(message));
    return;
  }
  if (const std::string dead = DeadXDisplay(); !dead.empty()) {
    std::fprintf(stderr, "koropon-navi: X の画面 %s が応答しません。X サーバーは動いていますか？\n",
                 dead.c_str());
    std::_Exit(1);
  }
  if (Set("WAYLAND_DISPLAY")) {
    // A Wayland session whose compositor is gone (or not yet there): no surface can be
    // made, neither the icon's nor a menu window's.
    std::fprintf(
        stderr,
        "koropon-navi: Wayland の画面 %s に接続できません。コンポジターは動いていますか？\n",
        std::getenv("WAYLAND_DISPLAY"));
    std::_Exit(1);
  }
  for (const HeldMessage& held : *g_held) Pass(held);
  g_held->clear();
  Pass(message);  // Qt aborts after this returns
}

}  // namespace

std::string DeadXDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && *platform != '\0') {
    if (std::strncmp(platform, "xcb", 3) != 0) return {};
  } else if (Set("WAYLAND_DISPLAY")) {
    return {};  // Qt may well take Wayland; its failure there is its own
  }
  if (!Set("DISPLAY")) return {};
  // xcb_connect does not return null on failure; the error check tells, and even a failed
  // connection must be disconnected.
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool dead = xcb_connection_has_error(connection) != 0;
  xcb_disconnect(connection);
  return dead ? std::getenv("DISPLAY") : std::string();
}

DisplayFailureWatch::DisplayFailureWatch() {
  g_held = new std::vector<HeldMessage>;
  g_previous = qInstallMessageHandler(&HoldMessage);
}

DisplayFailureWatch::~DisplayFailureWatch() {
  // The previous handler goes back first, so later messages cannot reach g_held once it is null.
  qInstallMessageHandler(g_previous);
  std::vector<HeldMessage>* held = std::exchange(g_held, nullptr);
  for (const HeldMessage& message : *held) Pass(message);
  delete held;
}

bool OnWaylandPlatform() {
  return QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

}  // namespace koropon
