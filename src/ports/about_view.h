#pragma once
// The about window as its logic sees the platform side: a native window that renders the
// content it is given and reports the user's actions back.
#include <cstdint>
#include <string>

#include "ports/surface.h"

namespace koropon {

// The pictures of the banner: the two stores and the visible banner's own design picture.
enum class BannerPicture : std::int16_t {
  Site = 0,        // store index 0: the site banner
  Music = 1,       // store index 1: the music-board banner
  SiteSecond = 2,  // the visible banner's design picture, a second version of the site banner
};

// Where the picture of the icon comes from.
enum class AboutIcon {
  None,              // the design state, before the first load step
  MainWindow,        // the icon the main window carries
  ProgramResources,  // the program's own icon resource, once the main window is gone
};

enum class LinkLook {
  Rest,   // (0, 0, 255) on the window's background
  Hover,  // (255, 0, 255) on (255, 248, 224)
};

// Everything the window shows apart from its fixed texts and the drawn title.
struct AboutContent {
  std::u16string release_text;     // Label1: three lines joined by CR LF
  std::u16string count_text;       // Label2
  std::u16string contact_caption;  // Label5
  std::u16string link_text;        // Label4
  BannerPicture banner = BannerPicture::SiteSecond;
  LinkLook link_look = LinkLook::Rest;
  std::int16_t selector = 0;  // the position of アドレスバー
  AboutIcon icon = AboutIcon::None;

  friend bool operator==(const AboutContent&, const AboutContent&) = default;
};

// What the window reports to its logic.
class AboutEvents {
 public:
  virtual ~AboutEvents() = default;
  // The selector moved to a new position (not sent when it stays where it was).
  virtual void OnSelectorChanged(std::int16_t position) = 0;
  virtual void OnMouseOverLink() = 0;
  // The pointer moved over the window where no control lies.
  virtual void OnMouseOverWindow() = 0;
  virtual void OnLinkClicked() = 0;
  virtual void OnReloadClicked() = 0;
  // とじる, Enter or Esc, or the desktop asked the window to close.
  virtual void OnCloseClicked() = 0;
};

class AboutView {
 public:
  virtual ~AboutView() = default;
  // Makes the native window, hidden, showing `design`, with the focus on 決定 for when it
  // is shown. Its events go to `events` until Destroy. False when the platform could make
  // no window; nothing is left over then.
  virtual bool Create(const AboutContent& design, AboutEvents& events) = 0;
  // Shows the content; called after every change.
  virtual void Render(const AboutContent& content) = 0;
  // The window's drawing surface; valid between Create and Destroy.
  virtual Surface& Drawing() = 0;
  // Shows the window modeless, without owner, not in the taskbar.
  virtual void Show() = 0;
  // Destroys the window and its controls. Safe to call from inside one of its events.
  virtual void Destroy() = 0;
};

}  // namespace koropon
