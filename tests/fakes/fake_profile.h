/*
 * Reads and writes share one map keyed by file, section and key. Each call is appended to a list
 * before its outcome is decided, so a refused write still counts in Writes().
 */
#pragma once
// An in-memory profile that records every call; names compare as given.
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "fakes/event_log.h"
#include "ports/profile.h"

namespace koropon::testing {

class FakeProfile : public Profile {
 public:
  struct Call {
    bool write;
    std::u16string section, key, value, file;
  };

  std::u16string ReadString(const std::u16string& section, const std::u16string& key,
                            const std::u16string& file) override {
    calls.push_back({false, section, key, u"", file});
    if (log != nullptr) log->Add("profile.read", section + u"/" + key);
    // A key not in the map reads as empty, just like one stored empty; only `values` tells them
    // apart.
    auto it = values.find({file, section, key});
    return it == values.end() ? std::u16string() : it->second;
  }
  bool WriteString(const std::u16string& section, const std::u16string& key,
                   const std::u16string& value, const std::u16string& file) override {
    calls.push_back({true, section, key, value, file});
    if (log != nullptr) log->Add("profile.write", section + u"/" + key + u"=" + value);
    // Set anew by each write, so GaveUp() speaks of the latest one: busy gives true, while
    // read_only alone refuses the write and leaves it false.
    gave_up = busy;
    if (read_only || busy) return false;
    values[{file, section, key}] = value;
    return true;
  }
  bool GaveUp() const override { return gave_up; }

  int Reads() const {
    int n = 0;
    for (const Call& c : calls) n += c.write ? 0 : 1;
    return n;
  }
  // Three calls with two reads give 3 - 2 = 1.
  int Writes() const { return static_cast<int>(calls.size()) - Reads(); }

  std::map<std::tuple<std::u16string, std::u16string, std::u16string>, std::u16string> values;
  std::vector<Call> calls;
  bool read_only = false;
  bool busy = false;  // another program keeps saving the file: every write gives up
  bool gave_up = false;
  EventLog* log = nullptr;  // also records each call here when set
};

}  // namespace koropon::testing
