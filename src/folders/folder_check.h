#pragma once
// Whether the folder to open exists, asked off the user-interface thread: a folder on a
// share or a file system that does not answer must not freeze the tray and its menus.
#include <cstdint>
#include <memory>
#include <string>

#include "ports/event_pump.h"
#include "ports/file_system.h"

namespace koropon {

enum class FolderAnswer { Folder, NotFolder, NoAnswer };

// How long the folder command waits for the answer.
inline constexpr std::uint32_t kFolderCheckBudgetMs = 3000;

// Asks `files` whether `path` is a directory, off the user-interface thread: as a question
// sent to where the file system answers it (`sent`, if the caller has sent it already), else,
// and for an answer that does not come at once, on a worker thread. An answer that comes at once is
// taken at once; otherwise the events keep flowing through `pump` (menus open, commands run) until
// the answer comes or `budget_ms` has passed, which gives NoAnswer. A check that hangs is left to
// finish on its own: nothing ever waits for it again. `files` must outlive the program's
// user-interface thread.
FolderAnswer CheckFolder(FileSystem& files, EventPump& pump, const std::u16string& path,
                         std::uint32_t budget_ms = kFolderCheckBudgetMs,
                         std::unique_ptr<FileSystem::Question> sent = nullptr);

}  // namespace koropon
