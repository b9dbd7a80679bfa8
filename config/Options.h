#pragma once
// The drill choices the operator makes on the options and target screens,
// kept across runs in "Options/Options.ini" under the working directory. Read
// once at start-up, held in memory for the run (the screens and the round
// controller change the one object in place), written back whole whenever a
// screen applies its changes. The application object owns it through
// setInstance(); instance() hands out copies.

#include <memory>

// The values, each with its default at its declaration: what a missing file,
// a missing key or a bad value gives, and what the target screen's Reset
// brings back. The file's key for each is its field's name (the key table in
// Options.cpp).
struct OptionValues
{
    int Shooters = 1;
    float DelayOffset = 0.17f;     // seconds taken off every time
    float TargetPosition = 700.0f; // canvas row of the targets' feet
    float TargetScale = 0.5633803f;
    float StartDelay = 3.0f; // seconds added to the random wait before the turn
    float EndDelay = 8.0f;   // seconds
    bool PracticeMode = false;
};

class Options : public OptionValues
{
public:
    static const char* const folder;  // "Options"
    static const char* const path;    // "Options/Options.ini"
    static const char* const badPath; // "Options/Options.ini.bad"

    static constexpr int minShooters = 1;
    static constexpr int maxShooters = 5;

    // A new object filled by load(); never empty (apart from a failed
    // allocation).
    static std::shared_ptr<Options> create();

    // Reads the file; a missing or malformed file gives every default. A
    // Shooters value outside 1 to 5 is brought into that range. Always true.
    bool load();

    // Writes every field, replacing the file whole (a crash during the save
    // leaves the old file or the new one); false (after logging) when the
    // file cannot be replaced, the values in memory staying as they are. The
    // first save after a file that is there failed to load first moves it to
    // badPath (replacing an older one) and logs that; when it cannot be
    // moved there, the save is refused (false, logged) and the file stays.
    bool save();

    static std::shared_ptr<Options> instance();
    static void setInstance(std::shared_ptr<Options> options);

private:
    Options() = default;

    bool keepOnSave_ = false;
};
