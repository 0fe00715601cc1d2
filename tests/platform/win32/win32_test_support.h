#pragma once
// Helpers of the Windows adapter tests: windows to own things, and a way to act while a
// menu or dialog runs its own modal loop.
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/win32_api.h"

namespace koropon::test {

// Runs `step` from a timer while the calling thread sits in a modal loop (a popup menu, the
// folder picker), every `interval_ms`, until it returns true or `tries` run out; then
// `give_up` runs once, so that a test can never hang in the loop.
class WhileModal {
 public:
  WhileModal(std::function<bool()> step, std::function<void()> give_up, int tries = 200,
             UINT interval_ms = 25);
  ~WhileModal();
  WhileModal(const WhileModal&) = delete;
  WhileModal& operator=(const WhileModal&) = delete;

  bool GaveUp() const;

 private:
  UINT_PTR timer_;
};

// Visible top-level windows of this thread owned by `owner`, of window class `class_name`.
std::vector<HWND> OwnedWindows(HWND owner, const wchar_t* class_name);

std::u16string WindowText(HWND window);

// A plain window that counts the messages it receives, by number.
class CountingWindow {
 public:
  CountingWindow();
  ~CountingWindow();
  CountingWindow(const CountingWindow&) = delete;
  CountingWindow& operator=(const CountingWindow&) = delete;

  HWND Handle() const { return window_; }
  int Count(UINT message) const;
  // Runs when the window receives `message`.
  void OnMessage(UINT message, std::function<void()> action);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  HWND window_ = nullptr;
  std::vector<std::pair<UINT, int>> counts_;
  std::vector<std::pair<UINT, std::function<void()>>> actions_;
};

// A folder made for one test and removed with everything in it afterwards.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::u16string& name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::u16string& Path() const { return path_; }
  // Creates an empty file in the folder and returns its path.
  std::u16string MakeFile(const std::u16string& name) const;

 private:
  std::u16string path_;
};

// A file's whole content as bytes (empty when it cannot be read), and a file made with
// exactly these bytes.
std::string ReadBytes(const std::u16string& file);
bool WriteBytes(const std::u16string& file, const std::string& bytes);

}  // namespace koropon::test
