/*
 * Implements the composition interface as a stand-still: loading and the enabled query answer
 * false, enabling returns 0, the rest do nothing.
 */
#include "wox/dwm_composition.h"

namespace wox {

DwmComposition& DwmComposition::instance() {
  static DwmComposition composition;
  return composition;
}

bool DwmComposition::load() { return false; }

void DwmComposition::disableComposition() {}

long DwmComposition::enableComposition() { return 0; }

bool DwmComposition::isCompositionEnabled() { return false; }

void DwmComposition::unload() {}

}  // namespace wox
