#pragma once
// What the end-to-end tests drive the real program with: a copy of the
// program folder laid out several folders deep in a temporary range tree (so
// the range settings, the launcher file and the fall-back menu programs have
// places of their own), the program started from an argument vector on a
// private X server, its event trace, real X input through xdotool, shots
// through the camera simulator, screenshots read back from the X server, and
// the layout files read to find where the controls are. Nothing here stands
// in for a part of the program; every check looks at what the program did.

#include "tests/support/Xvfb.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace e2e
{

// A rectangle in the 1280 x 720 reference frame of the layouts and the canvas.
struct Rect
{
    float x = 0, y = 0, width = 0, height = 0;
    float centreX() const { return x + width / 2; }
    float centreY() const { return y + height / 2; }
};

// The program an installation is made from: the build's program folder and
// the program in it, or another build's (the Windows build's, started
// through Wine: launcher holds the command in front of every program).
struct ProgramBuild
{
    std::string folder = DRAWDRILL_PROGRAM_DIR;
    std::string executable = "drawdrill";
    std::string camsim = DRAWDRILL_TOOLS_DIR "/camsim";
    std::vector<std::string> launcher;
};

// The range tree of one test, removed again at the end:
//   <root>/Settings/            Launcher.ini three levels up
//   <root>/Range/Settings/      Settings.ini (range settings), Launcher.ini two up
//   <root>/Range/Games/Drawdrill/  the program folder (working directory)
class Installation
{
public:
    explicit Installation(ProgramBuild build = ProgramBuild());
    ~Installation();
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    bool ready() const { return ready_; }
    const std::string& root() const { return root_; }
    const std::string& programDir() const { return programDir_; }
    std::string executable() const { return programDir_ + "/" + build_.executable; }
    const ProgramBuild& build() const { return build_; }
    // A path below the root.
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }
    // A path below the program folder.
    std::string programPath(const std::string& relative) const { return programDir_ + "/" + relative; }

    bool write(const std::string& path, const std::string& bytes) const;
    // The file's bytes, empty when it cannot be read.
    std::string read(const std::string& path) const;
    bool exists(const std::string& path) const;

    // Options/Options.ini with the delays given: a round starts 2 to 5 s
    // plus startDelay after "Start".
    void writeOptions(int shooters, bool practice, float delayOffset, float startDelay, float endDelay,
                      float targetPosition = 700.0f, float targetScale = 0.5633803f) const;

    // A copy of the end-to-end recorder program (it writes its arguments and
    // working directory to "<its path>.log") at the given path.
    bool installRecorder(const std::string& path) const;

private:
    ProgramBuild build_;
    std::string root_;
    std::string programDir_;
    bool ready_ = false;
};

// One line of the event trace: milliseconds since the program's start and
// the event text.
struct TraceLine
{
    long long ms = 0;
    std::string event;
};

// A shot the camera simulator wrote, as it reported it.
struct CamShot
{
    float x = 0, y = 0;
    long long time = 0; // performance-counter ticks, as camsim stamped it
    int index = 0;
};

struct CamsimResult
{
    int status = -1;
    std::string output;
    std::vector<CamShot> shots;
    // From --status: the control fields after writing.
    int readIndex = -1, writeIndex = -1, gameActive = -1;
};

// A screenshot of the window's client area, 8-bit RGB, top row first.
struct Image
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool empty() const { return rgb.empty(); }
    // The number of pixels in the rectangle (window pixels) whose red and
    // green are both at least threshold: the white and yellow texts on the
    // darker panels.
    int countBright(int x, int y, int w, int h, int threshold = 200) const;
    // The pixels of the rectangle, for comparing two crops.
    std::vector<uint8_t> crop(int x, int y, int w, int h) const;
    bool writePpm(const std::string& path) const;
};

// The program on its own X server, with its trace, shot ring name and
// output files in the installation's root.
class Program
{
public:
    Program(Installation& installation, testsupport::Xvfb& display, std::string shmName);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Sound goes to this WAV file instead of the null output (set before start).
    void captureAudio(const std::string& wavePath) { wavePath_ = wavePath; }
    // A variable of the program's environment, set at the next start over
    // what the harness sets (for example a sound driver that does not exist).
    void setEnvironment(const std::string& name, const std::string& value)
    {
        extraEnvironment_[name] = value;
    }

    // Starts <programDir>/drawdrill with the arguments from the start
    // directory (default the program folder). Each start appends to the same trace.
    bool start(const std::vector<std::string>& arguments = {"TestMode"},
               const std::string& startDirectory = "");
    // The exit status once the process ended within timeoutMs, else -1000
    // (still running). 128 + N for a signal.
    int wait(int timeoutMs);
    bool running() const { return pid_ > 0; }
    int processId() const { return pid_; }
    void kill();

    std::string standardError() const;
    std::vector<TraceLine> trace() const;
    // What a failed test reports of the run: the installation's folder, the
    // trace with its times and the program's standard error.
    std::string failureReport() const;
    // Waits until a trace line at index >= from starts with prefix; its
    // index, or -1 when none came within timeoutMs or the program ended.
    int waitForTrace(const std::string& prefix, int timeoutMs, size_t from = 0);
    // The first line at index >= from starting with prefix, -1 if none.
    int findTrace(const std::string& prefix, size_t from = 0) const;
    // How far the screen of the layer named (for example "ResultsMenu" or
    // "MainMenu") last moved it from the layout file's place in this run,
    // from its latest "panel" trace line; (0, 0) before any.
    void panelOffset(const std::string& layerName, float* dx, float* dy) const;

    // Finds the program's window (bounded wait) and its client geometry.
    bool findWindow(int timeoutMs = 20000);
    int windowWidth() const { return windowWidth_; }
    int windowHeight() const { return windowHeight_; }
    // Where the client area stands on the screen.
    int windowX() const { return windowX_; }
    int windowY() const { return windowY_; }

    // Reference units (1280 x 720) to window pixels.
    int toWindowX(float referenceX) const;
    int toWindowY(float referenceY) const;
    // Cuts the program's connection to the X server (XKillClient, as xkill
    // does): the window goes away under it.
    bool killWindowClient();
    // A left click at a reference-frame point, real X input.
    bool click(float referenceX, float referenceY);
    bool clickCentre(const Rect& rect) { return click(rect.centreX(), rect.centreY()); }
    // xdotool key names, for example "Escape", "ctrl+Up", "shift+ctrl+Up".
    bool key(const std::string& keys);
    // Any xdotool command line on the program's display; "WINDOW" in an
    // argument stands for the program's window id.
    bool xdotool(std::vector<std::string> arguments);
    // Moves the pointer to a reference-frame point over the window.
    bool pointerTo(float referenceX, float referenceY);
    // Stops and continues the process (SIGSTOP, SIGCONT): what a machine
    // too busy to run it for a while looks like from outside.
    bool pause();
    bool resume();
    // A key pressed while modifiers ("ctrl", "shift", ...) are held until
    // the program has taken the key: it reads the modifiers' state when it
    // handles the key, which may be well after a quick chord was released.
    // Outside the shooting phase only (see settleFrames).
    bool keyWithHeld(const std::vector<std::string>& modifiers, const std::string& key);
    // The number of visible pixels of the mouse pointer while it stands over
    // the window's centre (0 when the program hid it).
    int pointerPixels();
    // Reads the window back from the X server.
    Image screenshot() const;
    // The window once its picture stands still: the same twice, with frames
    // drawn and 100 ms between, so the turns of the targets have ended.
    // Empty when it did not within timeoutMs. Outside the shooting phase
    // only (see settleFrames).
    Image stillScreenshot(int timeoutMs = 15000);
    // Lets the program draw at least `frames` whole frames: each probe is a
    // camera shot far outside the window that the program must have read
    // (the read opens a frame, whose render follows). Outside the shooting
    // phase only, where such a shot is a click on nothing.
    bool settleFrames(int frames = 2);

    // Runs the camera simulator on this program's ring with the arguments
    // (shots and options); --name is added.
    CamsimResult camsim(const std::vector<std::string>& arguments, int timeoutMs = 20000) const;

    const std::string& shmName() const { return shmName_; }
    const std::string& tracePath() const { return tracePath_; }

private:
    Installation& installation_;
    testsupport::Xvfb& display_;
    std::string shmName_;
    std::string tracePath_;
    std::string stderrPath_;
    std::string wavePath_;
    std::map<std::string, std::string> extraEnvironment_;
    int pid_ = -1;
    int exitStatus_ = -1;
    // Trace lines written before the latest start: a moved layer of an
    // earlier run says nothing about this one.
    size_t runStart_ = 0;
    std::string window_;
    int windowX_ = 0, windowY_ = 0, windowWidth_ = 0, windowHeight_ = 0;
};

// The controls of one layout file, in the reference frame: positions
// include those of the dialogs they stand in; a button's size is one frame
// of its skin sprite (UI/Buttons.xml), an edit field's its Width and Height.
class Layout
{
public:
    explicit Layout(const std::string& programDir, const std::string& file);
    bool loaded() const { return loaded_; }
    // The control's rectangle; false when the layout has no such name.
    bool find(const std::string& name, Rect* rect) const;
    // Same, failing the test with a message when missing.
    Rect control(const std::string& name) const;
    // Every control moved, as a screen moves its whole layer.
    void moveBy(float dx, float dy);

private:
    struct Entry
    {
        std::string name;
        Rect rect;
    };
    std::vector<Entry> entries_;
    bool loaded_ = false;
};

// Options/Options.ini as the program writes it: the header, then every key
// in its fixed order with "%d", "true"/"false" and six decimals.
std::string optionsText(int shooters, bool practice, float delayOffset, float targetPosition,
                        float targetScale, float startDelay, float endDelay);
// The value written for a key in the text of an options file, empty when
// the key is absent.
std::string optionValue(const std::string& file, const std::string& key);

// Runs a program to its end (bounded), argument vector, no shell; its exit
// status (-1 when it could not start or was stopped at the time limit).
int runProgram(const std::vector<std::string>& argv, int timeoutMs, std::string* output = nullptr);

// A shared-memory name of this process's own.
std::string uniqueShmName();

// A Linux path as Wine's programs name it: the root is drive Z.
std::string onDriveZ(std::string path);

// Points Wine at a prefix folder of the test's own, so nothing of another
// run (a mapping, a registry key, a server) is seen, keeps every message box
// away (none may wait for a click that never comes), and makes the prefix on
// the display; false when it could not.
bool makeWinePrefix(const std::string& prefix, testsupport::Xvfb& display);

// The seconds at which a tone of the given frequency starts in the WAV
// file: 20 ms windows whose amplitude at that frequency rises above
// threshold after at least gapSeconds below it.
std::vector<double> toneOnsets(const std::string& wavePath, double frequency, double threshold = 0.08,
                               double gapSeconds = 0.3);
// Root mean square of the WAV file between two times (seconds), -1 when the
// file cannot be read.
double waveRms(const std::string& wavePath, double fromSeconds, double toSeconds);

// Parses "S" seconds with three decimals into milliseconds; -1 for "-".
double parseSeconds(const std::string& text);
// Splits an event into words.
std::vector<std::string> words(const std::string& text);

} // namespace e2e
