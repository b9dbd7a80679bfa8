#pragma once
// A scratch copy of the program's installation for tests that run the drill:
// every entry of the build's program folder linked into a fresh temporary
// folder, so whatever the test writes (Options/Options.ini, Log.html, a
// trace) stays out of the program folder. Menu layouts can be replaced by
// small stand-ins whose buttons stand at known places, and the same
// stand-ins fill in for layouts the installation lacks.

#include <string>

namespace testsupport
{

enum class MenuLayouts
{
    Installed, // the program's own layouts (stand-ins only where one is missing)
    StandIn,   // always the stand-ins below
};

// The stand-in title menu has "Start" at (540, 300) and "Back" at (540, 600);
// the options menu the edit fields "Shooters" at (600, 300) and "DelayOffset"
// at (600, 360), the check box "PracticeCheck" and "Back" at (540, 600);
// buttons take the skin's size (240 x 64).
struct StandInPositions
{
    static constexpr int startX = 540, startY = 270;
    static constexpr int backX = 540, backY = 600;
    static constexpr int shootersX = 600, shootersY = 300;
};

// Makes the folder and returns its absolute path. A missing translations
// file or folder is replaced by a one-line "Translations.ini".
std::string makeDrillInstallation(MenuLayouts layouts);

// Removes a folder made by makeDrillInstallation (links only, never what
// they point to).
void removeDrillInstallation(const std::string& path);

} // namespace testsupport
