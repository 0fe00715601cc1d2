#include "settings/settings_location.h"

#include <array>
#include <fstream>
#include <iterator>
#include <string_view>
#include <utility>

#include "text/utf.h"

namespace koropon {

namespace {

// Top-level folders that hold the system itself, its programs, data and configuration.
constexpr std::array<std::u16string_view, 14> kSystemFolders = {
    u"/bin", u"/boot", u"/etc",  u"/lib", u"/lib32", u"/lib64", u"/libx32",
    u"/opt", u"/sbin", u"/snap", u"/srv", u"/usr",   u"/var",   u"/nix"};

constexpr std::uint32_t kNewFileMode = 0666;  // less the umask, as any new file

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

std::string LeafOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool IsSystemFolder(const std::u16string& path) {
  if (path.empty() || path == u"/") return true;
  for (const std::u16string_view folder : kSystemFolders) {
    if (path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == u'/'))
      return true;
  }
  return false;
}

SettingsPlace ChooseSettingsPlace(const ProgramFolder& program, const std::u16string& user_dir) {
  const bool portable =
      program.owned_by_user && program.writable && !(program.root && IsSystemFolder(program.path));
  if (portable || user_dir.empty()) return {program.path, {}};
  return {user_dir, program.path};
}

CarryOverProfile::CarryOverProfile(Profile& inner, Disk& disk, std::u16string user_file,
                                   std::u16string old_file)
    : inner_(inner),
      disk_(disk),
      user_file_(std::move(user_file)),
      old_file_(std::move(old_file)),
      user_path_(ToUtf8(user_file_)),
      old_path_(ToUtf8(old_file_)) {}

bool CarryOverProfile::OldFileStands() {
  // A link is followed (the file it leads to is what a reader sees), but nothing other than
  // a regular file is opened: a FIFO would hold the read.
  return disk_.Status(old_path_).kind == FileFacts::Kind::Regular;
}

const std::u16string& CarryOverProfile::Route(const std::u16string& file) {
  if (file != user_file_ || user_file_ == old_file_) return file;
  if (disk_.Facts(user_path_).kind != FileFacts::Kind::Missing) return user_file_;
  return OldFileStands() ? old_file_ : user_file_;
}

std::u16string CarryOverProfile::ReadString(const std::u16string& section,
                                            const std::u16string& key, const std::u16string& file) {
  return inner_.ReadString(section, key, Route(file));
}

bool CarryOverProfile::WriteString(const std::u16string& section, const std::u16string& key,
                                   const std::u16string& value, const std::u16string& file) {
  gave_up_ = false;
  if (file == user_file_ && Route(file) == old_file_ && !CarryOver()) return false;
  const bool written = inner_.WriteString(section, key, value, file);
  gave_up_ = !written && inner_.GaveUp();
  return written;
}

bool CarryOverProfile::CarryOver() {
  std::ifstream in(old_path_, std::ios::binary);
  if (!in) return false;
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return false;

  // The copy is made under another name and renamed into place, so a copy cut short is never
  // the one read. A leftover of a copy that was killed is the program's own: one instance runs.
  const std::string folder = FolderOf(user_path_);
  const std::string temp = folder + "/." + LeafOf(user_path_) + ".carry.tmp";
  disk_.Remove(temp);
  const Disk::Created created = disk_.Create(temp, kNewFileMode);
  if (created.file == Disk::kNoHandle) return false;
  const bool written = disk_.Write(created.file, bytes) && disk_.Sync(created.file);
  const bool closed = disk_.Close(created.file);
  // Another writer may have made the user's file meanwhile: its content wins.
  if (!written || !closed || disk_.Facts(user_path_).kind != FileFacts::Kind::Missing ||
      !disk_.Rename(temp, user_path_)) {
    disk_.Remove(temp);
    return disk_.Facts(user_path_).kind == FileFacts::Kind::Regular;
  }
  disk_.SyncFolder(folder);
  return true;
}

}  // namespace koropon
