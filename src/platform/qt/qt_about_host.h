#pragma once
// The about window's host. The window itself is not built yet: showing it does nothing and
// it never counts as open, so exit always ends the program.
#include "platform/about_host.h"

namespace koropon {

class QtAboutHost final : public AboutHost {
 public:
  void ShowAbout() override;
  bool AboutOpen() const override;
};

}  // namespace koropon
