#pragma once
// The drill's record of its rounds as a test reads it back.

#include "tests/e2e/harness/E2EHarness.h"

#include <string>
#include <vector>

namespace e2e
{

// The rows of the day's results file (the header first), fields split at
// commas. A file other than the one of the day, a line not ending in CRLF or
// a row of the wrong width is a test failure.
std::vector<std::vector<std::string>> resultRows(const Installation& installation);

// The day's results file name, as the program names it at a round's end.
std::string todaysResultsFile();

} // namespace e2e
