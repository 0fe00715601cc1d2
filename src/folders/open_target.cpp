#include "folders/open_target.h"

namespace koropon {

namespace {

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// \\server\share...: a server name and a share name, each non-empty.
bool IsUncPath(const std::u16string& path) {
  if (path.size() < 5 || path[0] != u'\\' || path[1] != u'\\') return false;
  const std::size_t server_end = path.find(u'\\', 2);
  if (server_end == std::u16string::npos || server_end == 2) return false;
  const std::u16string server = path.substr(2, server_end - 2);
  // \\?\ and \\.\ reach devices and the raw namespace, not a share.
  if (server == u"?" || server == u".") return false;
  const std::size_t share_end = path.find(u'\\', server_end + 1);
  const std::size_t share_length =
      (share_end == std::u16string::npos ? path.size() : share_end) - (server_end + 1);
  return share_length > 0;
}

}  // namespace

bool IsAbsolutePath(const std::u16string& path, char16_t separator) {
  if (path.find(u'\0') != std::u16string::npos) return false;
  if (separator == u'\\') {
    if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == u':' && path[2] == u'\\')
      return true;
    return IsUncPath(path);
  }
  return !path.empty() && path[0] == separator;
}

std::u16string FolderToOpen(const std::u16string& path, char16_t separator) {
  // "E:" alone means the drive's current folder to the system; a user who copied a file at
  // the drive's root means the root.
  if (separator == u'\\' && path.size() == 2 && IsDriveLetter(path[0]) && path[1] == u':')
    return path + u'\\';
  return path;
}

}  // namespace koropon
