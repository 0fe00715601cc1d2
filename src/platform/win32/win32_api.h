#pragma once
// The Windows headers of the adapters, in one place. <windows.h> defines MessageBox as a
// macro for MessageBoxW, which would quietly rename the MessageBox port in every file that
// includes both; the adapters call MessageBoxW by its own name instead.
#include <windows.h>

#undef MessageBox

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide text is UTF-16 on Windows");
