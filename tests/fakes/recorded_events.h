#pragma once
// The program's events as an adapter delivers them, recorded in order.
#include <string>
#include <vector>

#include "ports/program_events.h"

namespace koropon::testing {

class RecordedEvents final : public ProgramEvents {
 public:
  // "menu folder", "menu settings", "entry <index>", "icon shown", "end exit", "end session".
  std::vector<std::string> heard;
  Menu menu;  // what MenuNow answers

  void MenuAsked(TrayMenu which) override {
    heard.push_back(which == TrayMenu::Folder ? "menu folder" : "menu settings");
  }
  void EntryChosen(const MenuChoice& choice) override {
    heard.push_back("entry " + std::to_string(choice.index.value_or(-1)));
  }
  const Menu& MenuNow(TrayMenu) override { return menu; }
  void IconShown() override { heard.push_back("icon shown"); }
  void EndAsked(EndRequest request) override {
    heard.push_back(request == EndRequest::Exit ? "end exit" : "end session");
  }
};

}  // namespace koropon::testing
