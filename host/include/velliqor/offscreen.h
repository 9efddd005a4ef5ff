#pragma once
// The offscreen platform of this Qt release never gives its screens back when the application ends.
// Programs and tests that end their QApplication call this just before, so that the leak checker
// sees only leaks of our own.
void releaseOffscreenScreens();
