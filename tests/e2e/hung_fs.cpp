// A file system that never answers: its root is an empty folder, and looking at anything
// inside it waits for ever, as a share whose server has gone quiet does. For the tests of
// a custom folder that does not answer; end it with SIGKILL and a lazy unmount.
#define FUSE_USE_VERSION 31
#include <fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

int GetAttr(const char* path, struct stat* status, fuse_file_info*) {
  std::memset(status, 0, sizeof *status);
  if (std::strcmp(path, "/") == 0) {
    status->st_mode = S_IFDIR | 0755;
    status->st_nlink = 2;
    return 0;
  }
  for (;;) pause();
}

int ReadDir(const char*, void*, fuse_fill_dir_t, off_t, fuse_file_info*, fuse_readdir_flags) {
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  fuse_operations operations{};
  operations.getattr = GetAttr;
  operations.readdir = ReadDir;
  return fuse_main(argc, argv, &operations, nullptr);
}
