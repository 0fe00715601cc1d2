#pragma once
// Which folder-table entries may be handed to the shell. Text from the clipboard or an
// edited settings file must never make the shell run a program or a protocol handler, so
// only an absolute path that names an existing directory goes through.
#include <string>

namespace koropon {

// An absolute path in the build's form. With `\`: a drive letter, ":" and `\`, or a UNC
// path \\server\share (not the \\?\ and \\.\ device forms). With `/`: a leading `/`.
// Texts holding a NUL are no paths at all.
bool IsAbsolutePath(const std::u16string& path, char16_t separator);

// The folder the shell is given for a table entry: a drive letter alone ("E:", what the
// clipboard rule makes of "E:\\setup.exe") is that drive's root "E:\\"; any other text is
// itself. With `/` every text is itself.
std::u16string FolderToOpen(const std::u16string& path, char16_t separator);

}  // namespace koropon
