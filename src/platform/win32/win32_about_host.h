#pragma once
// The about window's place in the Windows build; the window itself is not built yet, so
// the 情報 entry does nothing and never keeps the program alive.
#include "platform/about_host.h"

namespace koropon {

class Win32AboutHost : public AboutHost {
 public:
  void ShowAbout() override;
  bool AboutOpen() const override;
};

}  // namespace koropon
