#pragma once
// Menu requests on the Windows build: the command line, and a registered message that a
// second start posts to the hidden main window of the running instance, found by its class
// and title among the windows of this user's session. The message's wParam is the choice of
// menu and nothing else is read from it.
#include <string>
#include <vector>

#include "platform/win32/win32_api.h"
#include "ports/menu_channel.h"

namespace koropon {

// The program's arguments, without its own name, split by the system's rules.
std::vector<std::u16string> CommandArguments();

// The registered message that carries a request; 0 when the system has none to give.
UINT MenuRequestMessage();

// Posts a request to a hidden main window: the one of another instance, or this instance's
// own for a start given a request, so that the menu pops once the message loop runs.
bool PostMenuRequest(HWND window, TrayMenu request);

class Win32MenuChannel final : public MenuChannel {
 public:
  // Posts to every hidden main window of this user in this session but this process's own:
  // besides the running instance only an instance that is starting or being refused can
  // have one, and those ignore it.
  bool Send(TrayMenu request) override;
};

}  // namespace koropon
