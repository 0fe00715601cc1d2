/*
 * Lets a single-threaded test act on windows and files that it could not otherwise reach or
 * observe. While a menu or dialog blocks the test in its own message loop, a thread timer calls
 * back into the test's step through one global state, so only one WhileModal may live at a time.
 * The counting window finds its object through the window's user data, and its procedure tallies
 * each message before running the actions registered for it. Scratch folders tie a directory under
 * the temporary path to an object's lifetime, and the byte functions read and write raw content
 * around the adapters under test.
 */
#include "win32_test_support.h"

#include <algorithm>
#include <utility>

#include "platform/win32/win32_text.h"

namespace koropon::test {

namespace {

// Set by the WhileModal constructor, advanced by the timer callback and cleared by the destructor.
// Once done is true, further ticks do nothing.
struct ModalState {
  std::function<bool()> step;
  std::function<void()> give_up;
  int tries_left = 0;
  bool gave_up = false;
  bool done = false;
};
ModalState g_modal;  // a TIMERPROC carries no context; one WhileModal at a time

// Called by the modal loop as it dispatches WM_TIMER, on the thread that made the timer. The step
// is tried before the count goes down, so success on the last try still counts. With the defaults,
// 200 tries at 25 ms give up after about five seconds.
void CALLBACK OnModalTimer(HWND, UINT, UINT_PTR timer, DWORD) {
  if (g_modal.done) return;
  if (g_modal.step && g_modal.step()) {
    g_modal.done = true;
  } else if (--g_modal.tries_left <= 0) {
    // Marked before give_up runs, so a tick that arrives while give_up is dispatching messages
    // returns at once.
    g_modal.done = true;
    g_modal.gave_up = true;
    if (g_modal.give_up) g_modal.give_up();
  }
  if (g_modal.done) KillTimer(nullptr, timer);
}

}  // namespace

WhileModal::WhileModal(std::function<bool()> step, std::function<void()> give_up, int tries,
                       UINT interval_ms) {
  // The state is in place before the timer starts. It replaces whatever an earlier instance left.
  g_modal = ModalState{std::move(step), std::move(give_up), tries, false, false};
  // Without a window, SetTimer ignores the id passed in and returns a new one, which has to be
  // kept for KillTimer.
  timer_ = SetTimer(nullptr, 0, interval_ms, OnModalTimer);
}

WhileModal::~WhileModal() {
  KillTimer(nullptr, timer_);
  // Drops the callables, which may refer to locals of the test that is about to end.
  g_modal = ModalState{};
}

// Reads the global state, so the answer is valid only while this object lives.
bool WhileModal::GaveUp() const { return g_modal.gave_up; }

std::vector<HWND> OwnedWindows(HWND owner, const wchar_t* class_name) {
  struct Search {
    HWND owner;
    const wchar_t* class_name;
    std::vector<HWND> found;
  } search{owner, class_name, {}};
  // A lambda that captures nothing converts to the plain function pointer Windows wants, so the
  // search travels as the LPARAM. The call is synchronous, which keeps the local struct alive
  // throughout.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM address) -> BOOL {
        auto* s = reinterpret_cast<Search*>(address);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (GetWindow(window, GW_OWNER) == s->owner && IsWindowVisible(window) &&
            std::wstring(name) == s->class_name)
          s->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::u16string WindowText(HWND window) {
  // One unit more than the reported length, for the terminator. That length may exceed the real
  // one, so the result is taken only up to the first NUL.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  return FromWide(text.c_str());
}

CountingWindow::CountingWindow() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = Procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"koropon-test.counting";
  // Later instances find the class already registered. The failure is ignored, because the
  // existing class has the same procedure.
  RegisterClassExW(&window_class);
  window_ = CreateWindowExW(0, window_class.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10,
                            nullptr, nullptr, window_class.hInstance, nullptr);
  // Set only after creation, so WM_CREATE and the other messages sent during CreateWindowExW are
  // not counted.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

CountingWindow::~CountingWindow() {
  // Detaches the object first; the messages that DestroyWindow sends then go straight to the
  // default handling.
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

int CountingWindow::Count(UINT message) const {
  for (const auto& [number, count] : counts_)
    if (number == message) return count;
  return 0;
}

void CountingWindow::OnMessage(UINT message, std::function<void()> action) {
  // Several actions for one message run in the order they were added. An action must not call this
  // itself, since the procedure is walking the vector at that moment.
  actions_.emplace_back(message, std::move(action));
}

LRESULT CALLBACK CountingWindow::Procedure(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
  auto* self = reinterpret_cast<CountingWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr) {
    auto found = std::find_if(self->counts_.begin(), self->counts_.end(),
                              [message](const auto& entry) { return entry.first == message; });
    // Counting comes first, so an action that asks for Count sees the current message included.
    if (found == self->counts_.end())
      self->counts_.emplace_back(message, 1);
    else
      ++found->second;
    for (const auto& [number, action] : self->actions_)
      if (number == message) action();
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

namespace {

// Works from the bottom up, because RemoveDirectoryW only removes an empty folder.
void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW entry{};
  const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      // In a do-while loop, continue goes to the condition, so the search still advances.
      // Following these two entries would recurse without end.
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(child);
      else
        DeleteFileW(child.c_str());
    } while (FindNextFileW(search, &entry));
    // An open search handle would keep the folder in use and stop its removal below.
    FindClose(search);
  }
  RemoveDirectoryW(path.c_str());
}

}  // namespace

ScratchFolder::ScratchFolder(const std::u16string& name) {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  // GetTempPathW ends its result with a backslash, so the name is appended directly. The stored
  // path has none at its end.
  path_ = FromWide(temp) + name;
  CreateDirectoryW(Wide(path_), nullptr);
}

ScratchFolder::~ScratchFolder() {
  RemoveTree(std::wstring(reinterpret_cast<const wchar_t*>(path_.c_str())));
}

std::u16string ScratchFolder::MakeFile(const std::u16string& name) const {
  const std::u16string file = path_ + u"\\" + name;
  const HANDLE handle = CreateFileW(Wide(file), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  return file;
}

std::string ReadBytes(const std::u16string& file) {
  const HANDLE handle = CreateFileW(Wide(file), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A missing file, one that cannot be shared and one that is empty all give the same empty
  // result.
  if (handle == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  std::string chunk(1 << 16, '\0');
  DWORD got = 0;
  // At the end of the file ReadFile succeeds with zero bytes, so the count ends the loop as well
  // as a failure.
  while (ReadFile(handle, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr) && got > 0)
    bytes.append(chunk.data(), got);
  CloseHandle(handle);
  return bytes;
}

bool WriteBytes(const std::u16string& file, const std::string& bytes) {
  const HANDLE handle = CreateFileW(Wide(file), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size();
  // CloseHandle stands first so that it runs even when the write failed or was short.
  return CloseHandle(handle) && ok;
}

}  // namespace koropon::test
