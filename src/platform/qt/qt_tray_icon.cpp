#include "platform/qt/qt_tray_icon.h"

#include <QMenu>
#include <QString>
#include <QTimer>

#include "platform/qt/qt_text.h"

namespace koropon {

namespace {

constexpr int kRegisterAgainAfterMs = 1000;
constexpr int kNotifyMs = 8000;

}  // namespace

std::optional<TrayMenu> TrayMenuForReason(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Context:
      return TrayMenu::Folder;
    case QSystemTrayIcon::Trigger:
      return TrayMenu::Settings;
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
                       const std::optional<TrayMenu> menu = TrayMenuForReason(reason);
                       if (menu && on_click_) on_click_(*menu);
                     });
  }
  icon_->setIcon(Image(image_));
  icon_->setToolTip(tip_);
  icon_->show();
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
      normal_ = host_ == TrayHostKind::StatusNotifier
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
  icon_->showMessage(ToQString(title), ToQString(text), QSystemTrayIcon::Warning, kNotifyMs);
}

bool QtTrayIcon::Delete() {
  docking_.Stop();
  if (icon_) icon_->hide();
  return true;
}

}  // namespace koropon
