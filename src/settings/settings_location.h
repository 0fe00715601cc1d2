#pragma once
// Where the Linux build keeps its settings: beside the program only in a portable copy (a
// folder the user unpacked for themselves), else in the user's own settings folder. A file
// left beside an installed program is still read, and its first write carries it over.
// Paths are '/'-separated.
#include <string>

#include "ports/disk.h"
#include "ports/profile.h"

namespace koropon {

// What the program's start knows of the folder of its real executable.
struct ProgramFolder {
  std::u16string path;         // with every link resolved
  bool owned_by_user = false;  // by the user the program runs as
  bool writable = false;       // the program can make and rename files in it
  bool root = false;           // the program runs as root
};

// The folders of the system: an installed program lives under one of them, and root, who may
// write there, must not leave its settings there.
bool IsSystemFolder(const std::u16string& path);

struct SettingsPlace {
  std::u16string dir;       // where the settings file is written
  std::u16string read_dir;  // where a settings file is read until `dir` holds one; empty: none
};

// The program folder for a portable copy: one owned by the user the program runs as (for
// root, outside the system's folders) that it can write. Otherwise `user_dir`, with the
// program folder to read from; without a `user_dir` (no home) the program folder, as before.
SettingsPlace ChooseSettingsPlace(const ProgramFolder& program, const std::u16string& user_dir);

// The settings file of the user's folder, read from another file until its first write.
// Reads of `user_file` go to `old_file` while `user_file` does not exist and `old_file` is a
// regular file; the first write copies `old_file` whole (every value, comment and blank
// line) to `user_file` and then writes there, so from then on the user's copy is the one
// read and `old_file` is never touched. Other files pass through unchanged.
class CarryOverProfile final : public Profile {
 public:
  CarryOverProfile(Profile& inner, Disk& disk, std::u16string user_file, std::u16string old_file);

  std::u16string ReadString(const std::u16string& section, const std::u16string& key,
                            const std::u16string& file) override;
  bool WriteString(const std::u16string& section, const std::u16string& key,
                   const std::u16string& value, const std::u16string& file) override;
  bool GaveUp() const override { return gave_up_; }
  std::u16string WriteRefusal() const override { return inner_.WriteRefusal(); }

 private:
  // The file a read of `file` goes to.
  const std::u16string& Route(const std::u16string& file);
  bool OldFileStands();
  // Copies the old file to the user's; false when the copy did not land (nothing changed).
  bool CarryOver();

  Profile& inner_;
  Disk& disk_;
  std::u16string user_file_;
  std::u16string old_file_;
  std::string user_path_;  // the same paths as the system's bytes
  std::string old_path_;
  bool gave_up_ = false;
};

}  // namespace koropon
