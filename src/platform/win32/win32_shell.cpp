#include "platform/win32/win32_shell.h"

#include "platform/win32/win32_com_apartment.h"
#include "platform/win32/win32_text.h"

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

}  // namespace

std::int32_t Win32Shell::Execute(ShellVerb verb, const std::u16string& target) {
  ComApartment::Enter();  // some verbs are carried out through COM
  const HINSTANCE result =
      ShellExecuteW(owner_, VerbText(verb), Wide(target), nullptr, L"", SW_SHOWNORMAL);
  // The result is a number dressed as a handle: above 32 when the shell took the request.
  return static_cast<std::int32_t>(reinterpret_cast<INT_PTR>(result));
}

void Win32Shell::OpenShellFolder(std::int16_t folder) {
  ComApartment::Enter();
  CLSID shell_class{};
  if (FAILED(CLSIDFromProgID(L"Shell.Application", &shell_class))) return;
  IDispatch* shell = nullptr;
  if (FAILED(CoCreateInstance(shell_class, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                              IID_IDispatch, reinterpret_cast<void**>(&shell))) ||
      shell == nullptr)
    return;
  // Late-bound, by name, as a script would call it: no type library is needed at build time.
  wchar_t method_name[] = L"Open";
  LPOLESTR names[] = {method_name};
  DISPID open = DISPID_UNKNOWN;
  if (SUCCEEDED(shell->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &open))) {
    VARIANT argument;
    VariantInit(&argument);
    V_VT(&argument) = VT_I2;
    V_I2(&argument) = folder;
    DISPPARAMS parameters{&argument, nullptr, 1, 0};
    shell->Invoke(open, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, nullptr,
                  nullptr, nullptr);
  }
  shell->Release();
}

}  // namespace koropon
