#include "platform/qt/qt_tray_icon.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmapCache>
#include <QString>
#include <QStyle>
#include <QTimer>
#include <utility>

#include "platform/qt/qt_text.h"

namespace koropon {

namespace {

constexpr int kRegisterAgainAfterMs = 1000;
constexpr int kNotifyMs = 8000;
// A status-notifier host fetches the item's image over the bus once the item registers;
// an XEmbed tray that never lets the icon be painted still gets the shown moment.
constexpr int kHostFetchMs = 100;
constexpr int kPaintAtLatestMs = 1000;

// Calls `painted` once the XEmbed icon's window (Qt's own widget in the tray) has been
// painted.
class FirstIconPaint final : public QObject {
 public:
  explicit FirstIconPaint(std::function<void()> painted) : painted_(std::move(painted)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && painted_ && watched->inherits("QSystemTrayIconSys")) {
      // After the paint has been handed to the display, not before.
      QTimer::singleShot(0, this, std::exchange(painted_, nullptr));
    }
    return false;
  }

 private:
  std::function<void()> painted_;
};

}  // namespace

std::optional<TrayMenu> TrayMenuForReason(QSystemTrayIcon::ActivationReason reason,
                                          TrayHostKind host) {
  switch (reason) {
    case QSystemTrayIcon::Context:
      return TrayMenu::Folder;
    case QSystemTrayIcon::Trigger:
      return TrayMenu::Settings;
    case QSystemTrayIcon::MiddleClick:
      if (host == TrayHostKind::StatusNotifier) return TrayMenu::Settings;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

QtTrayIcon::QtTrayIcon(TrayHostProbe& probe, TrayWaitTiming timing)
    : docking_(
          probe, [this](TrayHostKind host) { Dock(host); },
          [this] {
            if (on_end_) on_end_();
          },
          timing) {}

void QtTrayIcon::SetClickHandler(std::function<void(TrayMenu)> handler) {
  on_click_ = std::move(handler);
}

void QtTrayIcon::SetEndHandler(std::function<void()> handler) { on_end_ = std::move(handler); }

void QtTrayIcon::SetExportedMenu(std::function<QMenu*()> menu) { exported_menu_ = std::move(menu); }

void QtTrayIcon::SetShownHandler(std::function<void()> handler) { on_shown_ = std::move(handler); }

bool QtTrayIcon::Add(TrayImage image, const std::u16string& tip) {
  image_ = image;
  tip_ = ToQString(tip);
  docking_.Start();
  // The icon is there or comes with the tray; either way the program is reachable.
  return true;
}

void QtTrayIcon::Dock(TrayHostKind host) {
  if (!icon_) {
    // Qt looks for a status-notifier host here, once, the same way the probe just did.
    icon_ = std::make_unique<QSystemTrayIcon>();
    host_ = host;
    if (host_ == TrayHostKind::StatusNotifier) {
      if (exported_menu_) icon_->setContextMenu(exported_menu_());
      // A panel that restarts: once its watcher has had time to answer, an item it does not
      // list is shown again, which registers it anew. (Qt itself puts an XEmbed icon back
      // into a tray that restarts.)
      host_restarts_ = WatchStatusNotifierWatcher([this] {
        QTimer::singleShot(kRegisterAgainAfterMs, icon_.get(), [this] {
          if (icon_->isVisible() && !WatcherListsThisProcess()) {
            icon_->hide();
            icon_->show();
          }
        });
      });
    }
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                       const std::optional<TrayMenu> menu = TrayMenuForReason(reason, host_);
                       if (menu && on_click_) on_click_(*menu);
                     });
  }
  const bool first = !icon_->isVisible() && on_shown_;
  icon_->setIcon(Image(image_));
  icon_->setToolTip(tip_);
  if (first) WatchFirstPaint();
  icon_->show();
}

void QtTrayIcon::WatchFirstPaint() {
  auto watch = std::make_unique<FirstIconPaint>([this] { Shown(); });
  QTimer::singleShot(host_ == TrayHostKind::StatusNotifier ? kHostFetchMs : kPaintAtLatestMs,
                     watch.get(), [this] { Shown(); });
  if (host_ == TrayHostKind::XEmbed) QCoreApplication::instance()->installEventFilter(watch.get());
  paint_watch_ = std::move(watch);
}

void QtTrayIcon::Shown() {
  // Deleted later: this may run inside one of the watch's own calls.
  if (paint_watch_) paint_watch_.release()->deleteLater();
  // The painted icon may still wait in the display connection's buffer; it goes out before
  // whatever the handler does.
  if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
    xcb_flush(x11->connection());
  if (std::function<void()> shown = std::exchange(on_shown_, nullptr)) shown();
}

bool QtTrayIcon::Modify(TrayImage image) {
  image_ = image;
  if (!icon_) return false;
  icon_->setIcon(Image(image));
  return icon_->isVisible();
}

QIcon QtTrayIcon::Image(TrayImage image) {
  if (image == TrayImage::Normal) {
    if (normal_.isNull()) {
      // A status-notifier host gets the icon's name in the installed theme, so it draws
      // the design made for its size (the built-in images when the program is not
      // installed). An XEmbed icon is drawn here from the built-in sizes; the theme lookup
      // would only cost it memory.
      normal_ =
          host_ == TrayHostKind::StatusNotifier
              ? QIcon::fromTheme(QStringLiteral("koropon-navi"), TrayImageIcon(TrayImage::Normal))
              : TrayImageIcon(TrayImage::Normal);
    }
    return normal_;
  }
  // The busy image is made at the first folder command; a program that is only started
  // never holds it.
  if (busy_.isNull()) busy_ = TrayImageIcon(TrayImage::Busy);
  return busy_;
}

void QtTrayIcon::Notify(const std::u16string& title, const std::u16string& text) {
  // Goes to the desktop's notification service where there is one (Qt's SNI and XEmbed
  // trays both hand it on); a hidden icon says nothing.
  if (!icon_ || !icon_->isVisible()) return;
  if (host_ == TrayHostKind::StatusNotifier) {
    // The notification service draws its own warning sign, by name.
    icon_->showMessage(ToQString(title), ToQString(text), QSystemTrayIcon::Warning, kNotifyMs);
    return;
  }
  // An XEmbed tray's message is Qt's balloon, a new window for each message with icons and
  // a palette of its own. Their pictures stay in Qt's pixmap cache after the balloon is
  // gone (about 3 KB a message, until the cache's 10 MB are full): the cache is emptied as
  // the balloon is replaced, so that it only ever holds one balloon's. (What else it held
  // is drawn again at its next use, a matter of microseconds for this program's few icons.)
  if (warning_.isNull())
    warning_ = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
  QPixmapCache::clear();
  icon_->showMessage(ToQString(title), ToQString(text), warning_, kNotifyMs);
}

bool QtTrayIcon::Delete() {
  docking_.Stop();
  if (icon_) icon_->hide();
  return true;
}

}  // namespace koropon
