#include "platform/win32/win32_file_system.h"

#include "platform/win32/win32_text.h"

namespace koropon {

bool Win32FileSystem::IsDirectory(const std::u16string& path) {
  // Runs on the folder check's worker: only thread-safe calls on the caller's own copy.
  // A NUL would cut the path the system sees from the one the caller goes on to use.
  if (path.empty() || path.find(u'\0') != std::u16string::npos) return false;
  const DWORD attributes = GetFileAttributesW(Wide(path));
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
  // A directory link or junction describes itself; what counts is that its target exists.
  const HANDLE target =
      CreateFileW(Wide(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (target == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool directory = GetFileInformationByHandle(target, &information) != FALSE &&
                         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  CloseHandle(target);
  return directory;
}

}  // namespace koropon
