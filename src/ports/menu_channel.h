#pragma once
// The way from a second start to the running instance of this user's session, for a menu
// request.
#include "ports/menu_model.h"

namespace koropon {

class MenuChannel {
 public:
  virtual ~MenuChannel() = default;
  // True once the running instance has taken the request (it pops the menu, or ignores the
  // request while a menu is open); false when no instance answers.
  virtual bool Send(TrayMenu request) = 0;
};

}  // namespace koropon
