#include "folders/folder_check.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace koropon {

namespace {

// A local folder answers in microseconds; waiting this long without the pump saves the
// usual case a nested event loop. Short enough that nobody notices the tray pausing.
constexpr std::uint32_t kPromptAnswerMs = 50;
// How often the wait for a worker to run looks at the clock.
constexpr std::uint32_t kStartSliceMs = 10;

// What the worker and the user-interface thread share. It lives as long as either needs
// it, so a worker that answers after its budget writes into memory that is still its own.
struct Check {
  std::mutex mutex;
  std::condition_variable answered_changed;
  bool detached = false;  // the worker's thread is detached: it may begin
  bool started = false;   // the worker runs: from here on the prompt wait counts
  bool answered = false;
  bool folder = false;
  EventPump* waiter = nullptr;  // woken by the answer; cleared once nobody waits any more
};

}  // namespace

FolderAnswer CheckFolder(FileSystem& files, EventPump& pump, const std::u16string& path,
                         std::uint32_t budget_ms, std::unique_ptr<FileSystem::Question> sent) {
  // Where the file system answers elsewhere, the usual prompt answer needs no thread: a new
  // thread at every click costs the click more than the question itself.
  const std::uint32_t asked_first = pump.NowMilliseconds();
  std::unique_ptr<FileSystem::Question> question =
      sent != nullptr ? std::move(sent) : files.SendQuestion(path);
  std::function<bool()> rest;
  if (question != nullptr) {
    if (const std::optional<bool> prompt =
            question->Answer(budget_ms < kPromptAnswerMs ? budget_ms : kPromptAnswerMs, rest))
      return *prompt ? FolderAnswer::Folder : FolderAnswer::NotFolder;
  }
  // The prompt wait is over once the file system has had it: from here on the pump runs.
  const bool prompt_waited = question != nullptr;
  const std::uint32_t waited = static_cast<std::uint32_t>(pump.NowMilliseconds() - asked_first);
  // With nothing left of the budget the worker still takes the rest of the question, which
  // then ends on its own.
  budget_ms -= waited < budget_ms ? waited : budget_ms;

  auto check = std::make_shared<Check>();
  check->waiter = &pump;
  std::thread worker;
  try {
    worker = std::thread([check, &files, path, rest = std::move(rest)] {
      {
        std::unique_lock<std::mutex> lock(check->mutex);
        check->answered_changed.wait(lock, [&] { return check->detached; });
        check->started = true;
      }
      check->answered_changed.notify_all();
      const bool folder = rest ? rest() : files.IsDirectory(path);
      const std::lock_guard<std::mutex> lock(check->mutex);
      check->answered = true;
      check->folder = folder;
      check->answered_changed.notify_all();
      if (check->waiter != nullptr) check->waiter->Wake();
    });
  } catch (const std::system_error&) {
    return FolderAnswer::NoAnswer;  // no thread to ask on: never ask on this one
  }
  // A thread must not end before it is detached: the MinGW thread library then gives its
  // record to the next new thread while the old one is still exiting, and that next thread
  // never runs its work, or runs with none (seen once in a few hundred checks on a loaded
  // machine). So the worker begins only once it is detached.
  worker.detach();
  {
    const std::lock_guard<std::mutex> lock(check->mutex);
    check->detached = true;
  }
  check->answered_changed.notify_all();

  std::unique_lock<std::mutex> lock(check->mutex);
  // On a loaded machine a new thread can take longer to run than a local folder takes to
  // answer. The prompt wait is for the answer, so it begins when the worker runs; the wait
  // for it to run keeps the pump's clock, and a worker that has not run within the budget
  // counts as no answer.
  const std::uint32_t asked = pump.NowMilliseconds();
  while (!check->started) {
    if (static_cast<std::uint32_t>(pump.NowMilliseconds() - asked) >= budget_ms) {
      check->waiter = nullptr;
      return FolderAnswer::NoAnswer;
    }
    check->answered_changed.wait_for(lock, std::chrono::milliseconds(kStartSliceMs),
                                     [&] { return check->started; });
  }
  const auto prompt = std::chrono::milliseconds(
      prompt_waited ? 0 : (budget_ms < kPromptAnswerMs ? budget_ms : kPromptAnswerMs));
  if (!check->answered_changed.wait_for(lock, prompt, [&] { return check->answered; })) {
    const std::uint32_t start = pump.NowMilliseconds();
    // Unsigned differences stay right across the clock's wrap.
    // An end of the program ends the wait: nothing may hold it up.
    for (std::uint32_t elapsed = 0; !check->answered && elapsed < budget_ms && !pump.Ending();
         elapsed = static_cast<std::uint32_t>(pump.NowMilliseconds() - start)) {
      lock.unlock();
      pump.WaitForEvents(budget_ms - elapsed);
      lock.lock();
    }
  }
  // From here on the worker must not touch the pump: it may be gone when the answer comes.
  check->waiter = nullptr;
  if (!check->answered) return FolderAnswer::NoAnswer;
  return check->folder ? FolderAnswer::Folder : FolderAnswer::NotFolder;
}

}  // namespace koropon
