#pragma once
// The about window ばーじょん: its states, its load step and the handling of its controls.
#include <cstdint>
#include <functional>
#include <string>

#include "about/random_generator.h"
#include "ports/about_host.h"
#include "ports/about_view.h"
#include "ports/event_pump.h"
#include "ports/shell.h"
#include "settings/settings_store.h"

namespace koropon {

struct AboutSetup {
  std::u16string app_title;  // drawn between two ♪
  int major = 0;             // the program's version
  int minor = 0;
  int revision = 0;
};

// The version the program was built with.
AboutSetup ProgramAboutSetup(const std::u16string& app_title);

struct AboutPorts {
  AboutView& view;
  EventPump& pump;
  Shell& shell;           // opens with the main window as owner
  Shell& detached_shell;  // opens with no owner window, once the main window is gone
};

struct AboutCallbacks {
  // Whether the main window is still loaded (false once exit has unloaded it).
  std::function<bool()> main_window_loaded = [] { return true; };
  // The window was closed (the main window ends the program if it is gone itself).
  std::function<void()> closed = [] {};
};

enum class AboutState { NotLoaded, Open };

// The design state: the mail entry, the visible banner's own picture, rest colours.
AboutContent DesignContent();

class AboutWindow : public AboutHost, public AboutEvents {
 public:
  AboutWindow(AboutSetup setup, const SettingsStore& store, AboutPorts ports,
              AboutCallbacks callbacks, SeedClock clock = SystemSeedClock());

  // 情報: loads the window (load step, then shown) unless it is open already.
  void ShowAbout() override;
  bool AboutOpen() const override { return state_ == AboutState::Open; }

  void OnSelectorChanged(std::int16_t position) override;
  void OnMouseOverLink() override;
  void OnMouseOverWindow() override;
  void OnLinkClicked() override;
  void OnReloadClicked() override;
  void OnCloseClicked() override;

 private:
  void LoadStep();
  void Render();

  AboutSetup setup_;
  const SettingsStore& store_;
  AboutPorts ports_;
  AboutCallbacks callbacks_;
  RandomGenerator generator_;
  AboutState state_ = AboutState::NotLoaded;
  AboutContent content_;
  std::u16string link_;
};

}  // namespace koropon
