#include "about/about_window.h"

#include <utility>

#include "about/about_layout.h"
#include "about/about_texts.h"
#include "about/contacts.h"
#include "about/rainbow_title.h"
#include "app_version.h"

namespace koropon {

AboutSetup ProgramAboutSetup(const std::u16string& app_title) {
  return {app_title, kVersionMajor, kVersionMinor, kVersionPatch};
}

AboutContent DesignContent() {
  const ContactEntry& mail = ContactEntries()[kFirstContact];
  AboutContent content;
  content.contact_caption = mail.caption;
  content.link_text = mail.text;
  content.banner = BannerPicture::SiteSecond;
  content.link_look = LinkLook::Rest;
  content.selector = kFirstContact;
  content.icon = AboutIcon::None;
  return content;
}

AboutWindow::AboutWindow(AboutSetup setup, const SettingsStore& store, AboutPorts ports,
                         AboutCallbacks callbacks, SeedClock clock)
    : setup_(std::move(setup)),
      store_(store),
      ports_(ports),
      callbacks_(std::move(callbacks)),
      generator_(std::move(clock)) {}

void AboutWindow::ShowAbout() {
  if (state_ == AboutState::Open) return;  // one window; the load step does not run again
  content_ = DesignContent();
  link_ = ContactEntries()[kFirstContact].link;
  // Without a window there is nothing to show, and nothing that would keep the program
  // alive after exit.
  if (!ports_.view.Create(content_, *this)) return;
  // Open from here on, so that a 情報 handled inside the load step's event pass finds the
  // window there and makes no second one.
  state_ = AboutState::Open;
  ports_.view.Drawing().SetDrawMode(about_layout::kInitialDrawMode);
  LoadStep();
  if (state_ == AboutState::Open) ports_.view.Show();
}

void AboutWindow::LoadStep() {
  ports_.pump.ProcessPending();
  // The event pass may have closed the window; there is nothing left to draw on then.
  if (state_ != AboutState::Open) return;

  DrawRainbowTitle(ports_.view.Drawing(), generator_, TitleText(setup_.app_title),
                   about_layout::kTitleX, about_layout::kTitleY, about_layout::kTitleSize);

  // Once exit has unloaded the main window its icon is no longer there to copy; the
  // program's resources hold the same picture, and reading them loads nothing again.
  content_.icon =
      callbacks_.main_window_loaded() ? AboutIcon::MainWindow : AboutIcon::ProgramResources;
  content_.release_text = ReleaseText(setup_.major, setup_.minor, setup_.revision);
  content_.count_text = LaunchCountText(store_.ReadIniString(kSectionData, kKeyLaunchCount, u"0"));
  Render();
}

void AboutWindow::Render() { ports_.view.Render(content_); }

void AboutWindow::OnSelectorChanged(std::int16_t position) {
  if (state_ != AboutState::Open) return;
  if (position < kFirstContact || position > kLastContact) return;
  const ContactEntry& entry = ContactEntries()[static_cast<std::size_t>(position)];
  content_.selector = position;
  content_.contact_caption = entry.caption;
  content_.link_text = entry.text;
  content_.banner = entry.banner;
  link_ = entry.link;
  Render();
}

void AboutWindow::OnMouseOverLink() {
  if (state_ != AboutState::Open) return;
  content_.link_look = LinkLook::Hover;
  Render();
}

void AboutWindow::OnMouseOverWindow() {
  if (state_ != AboutState::Open) return;
  content_.link_look = LinkLook::Rest;
  Render();
}

void AboutWindow::OnLinkClicked() {
  if (state_ != AboutState::Open) return;
  if (!IsOpenableLink(link_)) return;
  // Without the main window the link opens with no owner, and the main window is not
  // brought back for it.
  Shell& shell = callbacks_.main_window_loaded() ? ports_.shell : ports_.detached_shell;
  shell.Execute(ShellVerb::Open, link_);
}

void AboutWindow::OnReloadClicked() {
  if (state_ != AboutState::Open) return;
  ports_.view.Drawing().Clear();
  LoadStep();
}

void AboutWindow::OnCloseClicked() {
  if (state_ != AboutState::Open) return;
  state_ = AboutState::NotLoaded;
  ports_.view.Destroy();
  content_ = DesignContent();
  link_ = ContactEntries()[kFirstContact].link;
  callbacks_.closed();
}

}  // namespace koropon
