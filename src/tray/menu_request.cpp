#include "tray/menu_request.h"

#include "ports/event_pump.h"
#include "ports/instance_lock.h"
#include "ports/menu_channel.h"

namespace koropon {

namespace {

constexpr std::uintptr_t kFoldersCode = 1;
constexpr std::uintptr_t kSettingsCode = 2;
constexpr std::uint32_t kRetryMs = 100;

}  // namespace

std::uintptr_t MenuRequestCode(TrayMenu request) {
  return request == TrayMenu::Folder ? kFoldersCode : kSettingsCode;
}

std::optional<TrayMenu> MenuRequestFromCode(std::uintptr_t code) {
  if (code == kFoldersCode) return TrayMenu::Folder;
  if (code == kSettingsCode) return TrayMenu::Settings;
  return std::nullopt;
}

bool HandOverMenuRequest(TrayMenu request, MenuChannel& channel, InstanceLock& lock,
                         EventPump& pump, std::uint32_t budget_ms) {
  if (channel.Send(request)) return true;
  // Nobody answered. Taking the lock tells "no instance" from "an instance that is starting"
  // in one atomic step, so of several requests at once exactly one starts the program.
  if (lock.Acquire()) return false;
  const std::uint32_t start = pump.NowMilliseconds();
  while (static_cast<std::uint32_t>(pump.NowMilliseconds() - start) < budget_ms) {
    pump.WaitForEvents(kRetryMs);
    if (channel.Send(request)) return true;
    // The instance ended before it opened its channel (on a loaded machine a start can fail
    // while it comes up): this start becomes the instance at once, as with none.
    if (lock.Acquire()) return false;
  }
  return false;
}

}  // namespace koropon
