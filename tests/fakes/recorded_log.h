/*
 * The sink is a plain function without an object, so the lines sit in statics shared by all
 * instances; creating a second one clears the first's.
 */
#pragma once
// Catches the program's log lines while it lives; the log goes nowhere again after it.
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ports/log.h"

namespace koropon::testing {

class RecordedLog {
 public:
  RecordedLog() {
    // Cleared before the sink is set, since this step takes no lock.
    Lines().clear();
    SetLogSink(&Record);
  }
  ~RecordedLog() { SetLogSink(nullptr); }
  RecordedLog(const RecordedLog&) = delete;
  RecordedLog& operator=(const RecordedLog&) = delete;

  // A copy taken under the lock, so it stays valid while other threads log.
  std::vector<std::pair<LogArea, std::u16string>> lines() const {
    const std::lock_guard<std::mutex> lock(Mutex());
    return Lines();
  }

 private:
  static void Record(LogArea area, std::u16string_view line) {
    const std::lock_guard<std::mutex> lock(Mutex());
    Lines().emplace_back(area, std::u16string(line));
  }
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::vector<std::pair<LogArea, std::u16string>>& Lines() {
    static std::vector<std::pair<LogArea, std::u16string>> lines;
    return lines;
  }
};

}  // namespace koropon::testing
