#pragma once
// The settings file's disk calls on POSIX systems. Plain system calls, no Qt: the file
// profile uses them, and its tests link them without a GUI.
#include "ports/disk.h"

namespace koropon {

class PosixDisk final : public Disk {
 public:
  FileFacts Facts(const std::string& path) override;
  FileFacts Status(const std::string& path) override;
  std::string RealPath(const std::string& path) override;
  std::uint32_t User() override;
  FileContent ReadForUpdate(const std::string& path) override;
  Created Create(const std::string& path, std::uint32_t mode) override;
  bool Write(Handle file, std::string_view bytes) override;
  bool Adopt(Handle file, const FileFacts& like) override;
  bool Sync(Handle file) override;
  bool Close(Handle file) override;
  FileFacts FactsOf(Handle file) override;
  Lock TryLock(Handle file) override;
  Handle OpenToInspect(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to) override;
  Swap Exchange(const std::string& from, const std::string& to) override;
  Swap RenameNew(const std::string& from, const std::string& to) override;
  bool SyncFolder(const std::string& folder) override;
  void Remove(const std::string& path) override;
};

}  // namespace koropon
