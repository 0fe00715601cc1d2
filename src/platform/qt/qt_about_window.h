#pragma once
// The about window ばーじょん in the Linux build: a tool window without title bar, not in
// the taskbar and without parent. The buttons and the selector are widgets of their own;
// the labels, pictures and the divider are painted by the window over its persistent
// drawing, as lightweight controls. The window and its controls carry their names as
// object names, and the link label is a named, empty child over its painted text, so tools
// find them with findChild.
#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "about/about_layout.h"
#include "platform/qt/qt_surface.h"
#include "ports/about_view.h"

namespace koropon {

class QtAboutWidget;

class QtAboutWindow final : public AboutView {
 public:
  // `main_icon` is the icon the main window carries, `program_icon` the program's own icon
  // from its resources, for the time after the main window is gone.
  QtAboutWindow(QIcon main_icon, QIcon program_icon);
  ~QtAboutWindow() override;
  QtAboutWindow(const QtAboutWindow&) = delete;
  QtAboutWindow& operator=(const QtAboutWindow&) = delete;

  bool Create(const AboutContent& design, AboutEvents& events) override;
  void Render(const AboutContent& content) override;
  Surface& Drawing() override;
  void Show() override;
  // Hides the window at once and deletes it when control is back in the event loop, so it
  // is safe from inside the window's own events.
  void Destroy() override;

 private:
  QIcon main_icon_;
  QIcon program_icon_;
  std::unique_ptr<QtSurface> surface_;
  QPointer<QtAboutWidget> widget_;
};

}  // namespace koropon
