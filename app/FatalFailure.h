#pragma once
// The one road out for a failure that ends the program: a start that cannot
// be completed (the working directory, the window, a part or a screen that
// does not load) and every engine error (a picture, sound or shader that
// cannot be used, a lost display). Whatever the failure, the person at the
// range learns why in the same places: the error stream, Log.html (written
// before the process ends), the event trace ("fatal <reason>") and, on
// Windows, a message box "drawdrill cannot start: <reason>" that says where
// Log.html is. The box is left out when DRAWDRILL_NO_DIALOG is set, or when
// the program was started with TestMode and its error stream is watched (a
// console, a test's pipe). Other OpenGL or system checks that must stop the
// program report through reportFatalFailure as well.

#include <cstddef>
#include <string>

// Says why the program cannot start or go on, in every place above. The
// reason is logged unless it is already the log's latest error. The caller
// then ends the process with a non-zero status; nothing here exits.
void reportFatalFailure(const std::string& reason);

// Makes engine errors take that road before the process ends with status
// -1: the engine's error text still goes to the error stream as it is, and
// its last line becomes the reason. Called once by the entry point, which
// hands over its start flags (for the TestMode rule above).
void catchEngineErrors(unsigned startFlags);

// From the first screen on, a failure says "drawdrill has stopped" rather
// than "cannot start".
void markStarted();

// The reason a failed start gives: the first error the log holds from the
// given count of errors on (the most particular one, naming the file and
// why; earlier errors of the run did not stop it), else fallback.
std::string firstLoggedError(const std::string& fallback, std::size_t from = 0);

// The number of errors the log holds so far.
std::size_t loggedErrorCount();
