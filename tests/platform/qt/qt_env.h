#pragma once
// Environment variables set for one test and put back afterwards, so that each case sees
// only the home and XDG settings it made.
#include <QByteArray>
#include <map>
#include <optional>
#include <string>

namespace koropon::testing {

class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
      if (value)
        qputenv(name.c_str(), *value);
      else
        qunsetenv(name.c_str());
    }
  }

  void Set(const char* name, const QByteArray& value) {
    Save(name);
    qputenv(name, value);
  }
  void Unset(const char* name) {
    Save(name);
    qunsetenv(name);
  }

 private:
  void Save(const char* name) {
    if (saved_.count(name) != 0) return;
    saved_[name] =
        qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
  }

  std::map<std::string, std::optional<QByteArray>> saved_;
};

}  // namespace koropon::testing
