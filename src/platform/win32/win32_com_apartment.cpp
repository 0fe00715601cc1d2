#include "platform/win32/win32_com_apartment.h"

#include "platform/win32/win32_api.h"

namespace koropon {

ComApartment::ComApartment()
    : entered_(
          SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}

ComApartment::~ComApartment() {
  if (entered_) CoUninitialize();
}

}  // namespace koropon
