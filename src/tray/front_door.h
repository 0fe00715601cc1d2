#pragma once
// Where the adapters deliver the program's events. Made before the adapters and outliving
// the program, so that an event that comes while there is no program (before it is made,
// after it is gone) does nothing: no adapter has to be told that the program has ended.
#include "ports/program_events.h"

namespace koropon {

class FrontDoor final : public ProgramEvents {
 public:
  // The program opens the door when it is made and closes it when it goes.
  void Open(ProgramEvents* program) { program_ = program; }

  void MenuAsked(TrayMenu menu) override {
    if (program_ != nullptr) program_->MenuAsked(menu);
  }
  void EntryChosen(const MenuChoice& choice) override {
    if (program_ != nullptr) program_->EntryChosen(choice);
  }
  const Menu& MenuNow(TrayMenu menu) override {
    return program_ != nullptr ? program_->MenuNow(menu) : no_menu_;
  }
  void IconShown() override {
    if (program_ != nullptr) program_->IconShown();
  }
  void EndAsked(EndRequest request) override {
    if (program_ != nullptr) program_->EndAsked(request);
  }

 private:
  ProgramEvents* program_ = nullptr;
  Menu no_menu_;
};

}  // namespace koropon
