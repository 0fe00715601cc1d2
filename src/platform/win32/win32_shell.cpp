#include "platform/win32/win32_shell.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win32/win32_com_apartment.h"
#include "platform/win32/win32_text.h"
#include "ports/log.h"
#include "text/path_text.h"

namespace koropon {

namespace {

const wchar_t* VerbText(ShellVerb verb) {
  switch (verb) {
    case ShellVerb::Open:
      return L"open";
    case ShellVerb::Explore:
      return L"explore";
    case ShellVerb::Default:
      break;
  }
  return nullptr;  // the item's default action
}

std::u16string VerbName(ShellVerb verb) {
  const wchar_t* text = VerbText(verb);
  return text == nullptr ? u"" : FromWide(text) + u" ";
}

std::u16string Decimal(long long number) {
  const std::string digits = std::to_string(number);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string Hex(HRESULT status) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(status));
  return std::u16string(text, text + std::strlen(text));
}

// The shell's own folder by its place in the shell's namespace, as the user may type it.
std::u16string ShellFolderName(ShellFolder folder) {
  return folder == ShellFolder::ControlPanel ? u"shell:ControlPanelFolder"
                                             : u"shell:RecycleBinFolder";
}

// The failure and the shell's own number for it (a ShellExecute code or an HRESULT).
void LogShellFailure(const std::u16string& what, const std::u16string& code) {
  LogFailure(LogArea::Shell, what + u" (" + code + u")");
}

}  // namespace

bool Win32Shell::Execute(ShellVerb verb, const std::u16string& target) {
  ComApartment::Enter();  // some verbs are carried out through COM
  const HINSTANCE result =
      ShellExecuteW(owner_, VerbText(verb), Wide(target), nullptr, L"", SW_SHOWNORMAL);
  // The result is a number dressed as a handle: above 32 when the shell took the request.
  const INT_PTR code = reinterpret_cast<INT_PTR>(result);
  if (code <= 32) {
    LogShellFailure(u"refused " + VerbName(verb) + target, Decimal(code));
    Refused(target);
  }
  return code > 32;
}

void Win32Shell::Refused(const std::u16string& what) {
  if (refused_) refused_(kOpenRefusedMessage + (u"\n" + Shortened(what, kRefusedTargetLimit)));
}

void Win32Shell::OpenShellFolder(ShellFolder folder) {
  ComApartment::Enter();
  CLSID shell_class{};
  HRESULT status = CLSIDFromProgID(L"Shell.Application", &shell_class);
  IDispatch* shell = nullptr;
  if (SUCCEEDED(status))
    status = CoCreateInstance(shell_class, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                              IID_IDispatch, reinterpret_cast<void**>(&shell));
  if (FAILED(status) || shell == nullptr) {
    LogShellFailure(
        u"no Shell.Application to open shell folder " + Decimal(static_cast<SHORT>(folder)),
        Hex(status));
    Refused(ShellFolderName(folder));
    return;
  }
  // Late-bound, by name, as a script would call it: no type library is needed at build time.
  wchar_t method_name[] = L"Open";
  LPOLESTR names[] = {method_name};
  DISPID open = DISPID_UNKNOWN;
  status = shell->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &open);
  if (SUCCEEDED(status)) {
    VARIANT argument;
    VariantInit(&argument);
    V_VT(&argument) = VT_I2;
    V_I2(&argument) = static_cast<SHORT>(folder);  // the shell's special-folder number
    DISPPARAMS parameters{&argument, nullptr, 1, 0};
    status = shell->Invoke(open, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters,
                           nullptr, nullptr, nullptr);
  }
  if (FAILED(status)) {
    LogShellFailure(u"shell folder " + Decimal(static_cast<SHORT>(folder)) + u" not opened",
                    Hex(status));
    Refused(ShellFolderName(folder));
  }
  shell->Release();
}

}  // namespace koropon
