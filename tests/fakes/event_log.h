#pragma once
// One log that every fake port writes to, so a test can check the order of calls across
// ports. Each event is "port.call argument…" in UTF-8, readable in a failure message.
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/utf.h"

namespace koropon::testing {

// Adding is safe from any thread: a fake port may be called on a worker.
class EventLog {
 public:
  void Add(std::string event) {
    const std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
  }
  void Add(std::string_view call, std::u16string_view argument) {
    Add(std::string(call) + " " + ToUtf8(argument));
  }

  const std::vector<std::string>& All() const { return events_; }
  // The events whose call begins with one of `prefixes` ("tray." for all tray calls).
  std::vector<std::string> Matching(std::initializer_list<std::string_view> prefixes) const {
    std::vector<std::string> kept;
    for (const std::string& event : events_)
      for (std::string_view prefix : prefixes)
        if (event.compare(0, prefix.size(), prefix) == 0) {
          kept.push_back(event);
          break;
        }
    return kept;
  }
  int Count(std::string_view prefix) const { return static_cast<int>(Matching({prefix}).size()); }
  void Clear() { events_.clear(); }

 private:
  std::mutex mutex_;
  std::vector<std::string> events_;
};

}  // namespace koropon::testing
