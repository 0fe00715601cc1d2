#pragma once
// The about window's events as a list of names, for the tests of both builds' windows.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ports/about_view.h"

namespace koropon::testing {

class RecordingEvents : public AboutEvents {
 public:
  void OnSelectorChanged(std::int16_t position) override {
    calls.push_back("selector " + std::to_string(position));
  }
  void OnMouseOverLink() override { calls.push_back("over link"); }
  void OnMouseOverWindow() override { calls.push_back("over window"); }
  void OnLinkClicked() override { calls.push_back("link"); }
  void OnReloadClicked() override { calls.push_back("reload"); }
  void OnCloseClicked() override {
    calls.push_back("close");
    if (on_close) on_close();
  }
  std::vector<std::string> calls;
  std::function<void()> on_close;
};

}  // namespace koropon::testing
