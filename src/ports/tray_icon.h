#pragma once
// The program's one icon in the notification area.
#include <string>

namespace koropon {

enum class TrayImage { Normal, Busy };

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  virtual bool Add(TrayImage image, const std::u16string& tip) = 0;
  // Changes the image; the tooltip stays the one given to Add.
  virtual bool Modify(TrayImage image) = 0;
  virtual bool Delete() = 0;
  // A short notification at the icon (a balloon, or the desktop's notification service),
  // shown while the icon is there; it goes away by itself.
  virtual void Notify(const std::u16string& title, const std::u16string& text) = 0;
};

}  // namespace koropon
