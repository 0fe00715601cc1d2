#pragma once
// The Windows folders of the folder menu, given their nearest freedesktop meaning (the
// readme documents this mapping for users).
#include <QString>

#include "ports/system_folders.h"

namespace koropon {

class QtSystemFolders final : public SystemFolders {
 public:
  std::u16string WindowsFolder() override;
  std::u16string SystemFolder() override;
  std::u16string TempFolder() override;
  std::u16string SpecialFolder(KnownFolder folder) override;
  bool HasSpecialFolder(KnownFolder folder) override;

 private:
  // Each lookup reads the environment and the disk afresh, as every click should.
  static QString Lookup(KnownFolder folder);
};

}  // namespace koropon
