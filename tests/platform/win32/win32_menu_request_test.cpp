// Menu requests on the real window functions: the hidden main window takes the choice of
// menu from the registered message and nothing else, and a start never sends one to itself.
#include "platform/win32/win32_menu_request.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/recorded_events.h"
#include "platform/win32/win32_hidden_window.h"
#include "tray/menu_request.h"

namespace koropon {
namespace {

void DrainMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

TEST(MenuRequestMessage, TheHiddenWindowRoutesOnlyTheTwoChoices) {
  Win32HiddenWindow window(GetModuleHandleW(nullptr), nullptr, nullptr);
  testing::RecordedEvents events;
  window.SetEvents(events);
  const UINT message = MenuRequestMessage();
  ASSERT_NE(message, 0u);
  ASSERT_TRUE(PostMenuRequest(window.Handle(), TrayMenu::Folder));
  // Stray parameters ask for nothing; lParam is never read.
  PostMessageW(window.Handle(), message, 0, 0);
  PostMessageW(window.Handle(), message, 3, 0);
  PostMessageW(window.Handle(), message, static_cast<WPARAM>(-1), 0);
  PostMessageW(window.Handle(), message, MenuRequestCode(TrayMenu::Settings), 12345);
  DrainMessages();
  EXPECT_EQ(events.heard, (std::vector<std::string>{"menu folder", "menu settings"}));
}

TEST(MenuRequestMessage, TheChannelSkipsThisProcesssOwnWindow) {
  Win32HiddenWindow window(GetModuleHandleW(nullptr), nullptr, nullptr);
  testing::RecordedEvents events;
  window.SetEvents(events);
  Win32MenuChannel channel;
  EXPECT_FALSE(channel.Send(TrayMenu::Folder));
  DrainMessages();
  EXPECT_TRUE(events.heard.empty());
}

}  // namespace
}  // namespace koropon
