#pragma once
// Opening folders, files and links through the Windows shell.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/win32/win32_api.h"
#include "ports/shell.h"

namespace koropon {

class Win32Shell : public Shell {
 public:
  // `owner` is the window the shell's own messages belong to (the hidden main window).
  // The thread must have entered a COM apartment.
  explicit Win32Shell(HWND owner) : owner_(owner) {}
  // The main window made anew (the shell took the old one with it).
  void SetOwner(HWND owner) { owner_ = owner; }
  // Told what the shell refused to open, with the reason's text for the user.
  void OnRefused(std::function<void(const std::u16string& message)> told) {
    refused_ = std::move(told);
  }

  // True when ShellExecuteW answers above 32, its sign of a request taken.
  bool Execute(ShellVerb verb, const std::u16string& target) override;
  // Through the shell's automation object, created anew each time and released at the end.
  void OpenShellFolder(ShellFolder folder) override;

 private:
  void Refused(const std::u16string& what);

  HWND owner_;
  std::function<void(const std::u16string&)> refused_;
};

}  // namespace koropon
