#pragma once
// The process-wide display the round controller draws through. The
// application object creates it and owns the last word on its lifetime; it
// is kept here, below the application library, so the drill (and tests that
// run the drill without the application) reach the same pointer.

#include <memory>

class Display;

// A copy of the process-wide display; empty when none was set.
std::shared_ptr<Display> currentDisplay();
void setCurrentDisplay(std::shared_ptr<Display> display);
