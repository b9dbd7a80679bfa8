#pragma once
// The system's own way to tell the person at the machine that the program
// cannot go on, for a program that has no console: on Windows a message box
// (the window program's error stream goes nowhere); elsewhere nothing, the
// error stream and the log being where a Linux range looks.

#include <string>

namespace os
{

// Shows title and text and waits until the box is closed. Does nothing on
// systems without such a box.
void showErrorDialog(const std::string& title, const std::string& text);

// True when the process's error stream leads somewhere a person or a test
// reads (a console, a file, a pipe), so a box would only stand in the way.
bool errorStreamIsWatched();

} // namespace os
