#pragma once
// The Windows headers of the adapters, in one place and in the order they need: the others
// build on <windows.h>. <windows.h> also defines MessageBox as a macro for MessageBoxW,
// which would quietly rename the MessageBox port in every file that includes both; the
// adapters call MessageBoxW by its own name instead.
// clang-format off
#include <windows.h>
#include <mmsystem.h>
#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

#undef MessageBox

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide text is UTF-16 on Windows");
