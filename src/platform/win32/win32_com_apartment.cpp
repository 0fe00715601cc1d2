/*
 * A per-thread flag pairs one successful CoInitializeEx with one CoUninitialize.
 */
#include "platform/win32/win32_com_apartment.h"

#include "platform/win32/win32_api.h"

namespace koropon {

namespace {

thread_local bool g_entered = false;

}  // namespace

bool ComApartment::Enter() {
  // S_FALSE counts as success too and needs its CoUninitialize; after a failure the next call
  // tries again.
  if (!g_entered)
    g_entered =
        SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  return g_entered;
}

bool ComApartment::Entered() { return g_entered; }

ComApartment::~ComApartment() {
  if (g_entered) {
    CoUninitialize();
    g_entered = false;
  }
}

}  // namespace koropon
