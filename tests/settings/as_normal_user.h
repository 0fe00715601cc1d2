#pragma once
// Runs a check as a normal user, for whom a file's mode holds, in a test that may run as
// root (which reads and writes whatever a mode says).
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace koropon::testing {

constexpr uid_t kUser = 65534;  // nobody: a normal user for a test run as root
constexpr gid_t kUserGroup = 65534;

// Runs `work` as a normal user, for whom a file's mode holds (root reads and writes whatever
// it says): in this process when it is one; as root in a child that becomes `nobody`, after
// `owned` has been given to that user. Nothing when the child could not run it.
inline std::optional<int> AsNormalUser(const std::vector<std::filesystem::path>& owned,
                                       const std::function<int()>& work) {
  if (geteuid() != 0) return work();
  for (const std::filesystem::path& path : owned)
    if (chown(path.c_str(), kUser, kUserGroup) != 0) return std::nullopt;
  int ends[2];
  if (pipe(ends) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    if (setgroups(0, nullptr) != 0 || setresgid(kUserGroup, kUserGroup, kUserGroup) != 0 ||
        setresuid(kUser, kUser, kUser) != 0)
      _exit(77);
    const int result = work();
    _exit(write(ends[1], &result, sizeof result) == sizeof result ? 0 : 3);
  }
  close(ends[1]);
  int result = 0;
  const bool got = child > 0 && read(ends[0], &result, sizeof result) == sizeof result;
  close(ends[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0 || !got)
    return std::nullopt;
  return result;
}

}  // namespace koropon::testing
