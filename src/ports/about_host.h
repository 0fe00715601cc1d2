#pragma once
// The about window, as the main window's logic sees it.
namespace koropon {

class AboutHost {
 public:
  virtual ~AboutHost() = default;
  // Shows the about window (loading it first when it is not open) and returns at once.
  virtual void ShowAbout() = 0;
  virtual bool AboutOpen() const = 0;
};

}  // namespace koropon
