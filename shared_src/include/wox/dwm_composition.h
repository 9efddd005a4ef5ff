#pragma once
// The desktop-composition switch. Linux desktops have no composition library to load and nothing
// to switch, so every operation answers as when the library is unavailable.

namespace wox {

class DwmComposition {
public:
  static DwmComposition& instance();

  // Whether the composition library is loaded: never.
  bool load();
  void disableComposition();
  // The library's result; 0 when it is unavailable.
  long enableComposition();
  bool isCompositionEnabled();
  void unload();

private:
  DwmComposition() = default;
  DwmComposition(const DwmComposition&) = delete;
  DwmComposition& operator=(const DwmComposition&) = delete;
};

}  // namespace wox
