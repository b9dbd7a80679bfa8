#pragma once
// The local time of day as the log stamps its entries: "hh:mm:ss AM" with
// two-digit 12-hour hours and the locale's AM/PM designator. The locale is the
// user's (taken from the environment: LC_ALL, LC_TIME, LANG); where that
// cannot be used, the "C" locale with "AM" and "PM".

#include <ctime>
#include <string>

namespace os
{

// The current local time of day, at most 255 characters.
std::string currentTimeOfDay();

// The same picture for a given broken-down time; localeName "" is the user's
// locale, "C" the plain one. An unknown locale name falls back to "C".
std::string formatTimeOfDay(const std::tm& time, const char* localeName = "");

} // namespace os
