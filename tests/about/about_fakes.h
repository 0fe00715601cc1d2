#pragma once
// Fakes of the about window's platform side: a surface that records every drawing call,
// a view that records what it was told to show, and an event pump whose event pass can run
// a step of the test.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fakes/event_log.h"
#include "ports/about_view.h"
#include "ports/event_pump.h"
#include "ports/surface.h"

namespace koropon::testing {

class FakeSurface : public Surface {
 public:
  enum class Kind { Position, Color, FontSize, Character, Line, Mode, Clear };
  struct Call {
    Kind kind;
    double x = 0, y = 0, x2 = 0, y2 = 0;  // position, the ends of a line, or x2 = cell width
    Rgb color{};
    double points = 0;
    char16_t character = 0;
    DrawMode mode = DrawMode::CopyPen;
  };

  explicit FakeSurface(EventLog* log = nullptr) : log_(log) {}

  void SetPosition(double x, double y) override { Add({Kind::Position, x, y}); }
  void SetForeColor(Rgb color) override {
    Call c{Kind::Color};
    c.color = color;
    Add(c);
  }
  void SetFontSize(double points) override {
    Call c{Kind::FontSize};
    c.points = points;
    Add(c);
  }
  void DrawCharacter(char16_t character, double cell_width) override {
    Call c{Kind::Character};
    c.character = character;
    c.x2 = cell_width;
    Add(c);
  }
  void DrawLine(double x1, double y1, double x2, double y2) override {
    Add({Kind::Line, x1, y1, x2, y2});
  }
  void SetDrawMode(DrawMode mode) override {
    Call c{Kind::Mode};
    c.mode = mode;
    Add(c);
  }
  void Clear() override { Add({Kind::Clear}); }

  std::vector<Call> Of(Kind kind) const {
    std::vector<Call> kept;
    for (const Call& c : calls)
      if (c.kind == kind) kept.push_back(c);
    return kept;
  }

  std::vector<Call> calls;

 private:
  void Add(const Call& call) {
    calls.push_back(call);
    if (log_ != nullptr) log_->Add("surface." + std::to_string(static_cast<int>(call.kind)));
  }
  EventLog* log_;
};

class FakeAboutView : public AboutView {
 public:
  explicit FakeAboutView(EventLog& log) : log_(log), surface_(&log) {}

  bool Create(const AboutContent& design, AboutEvents& events) override {
    log_.Add("view.create");
    ++creates;
    if (fail_create) return false;
    exists = true;
    events_ = &events;
    rendered = design;
    surface_.calls.clear();  // a new window starts with an empty surface
    return true;
  }
  void Render(const AboutContent& content) override {
    log_.Add("view.render");
    ++renders;
    rendered = content;
  }
  Surface& Drawing() override { return surface_; }
  void Show() override {
    log_.Add("view.show");
    shown = true;
  }
  void Destroy() override {
    log_.Add("view.destroy");
    exists = false;
    shown = false;
    events_ = nullptr;
  }

  FakeSurface& surface() { return surface_; }
  AboutEvents* events() const { return events_; }

  int creates = 0;
  int renders = 0;
  bool exists = false;
  bool shown = false;
  bool fail_create = false;
  AboutContent rendered;

 private:
  EventLog& log_;
  FakeSurface surface_;
  AboutEvents* events_ = nullptr;
};

// ProcessPending runs `during_pass` once, as an event the user sent meanwhile.
class PassPump : public EventPump {
 public:
  explicit PassPump(EventLog& log) : log_(log) {}
  std::uint32_t NowMilliseconds() override { return 0; }
  void WaitForEvents(std::uint32_t) override { log_.Add("pump.wait"); }
  void Wake() override {}
  void ProcessPending() override {
    log_.Add("pump.pending");
    if (during_pass) {
      std::function<void()> event = std::move(during_pass);
      during_pass = nullptr;
      event();
    }
  }

  std::function<void()> during_pass;

 private:
  EventLog& log_;
};

}  // namespace koropon::testing
