// Every kind of file the program reads, damaged in each way an installation
// can be: a pipe in its place (whose open once hung start-up for good), a
// folder, a file past the bound of its kind (sparse, so it costs no disk),
// and a file cut in half (and a shot ring that cannot be opened). None may
// hang the program or end it without a word: a failed start ends with status 1, an engine error with 255,
// each naming the file and why in Log.html and on the error stream; a file the drill can do without is logged
// by name and the title screen comes up. A program that comes up ends within a second of SIGTERM.

#include "tests/e2e/harness/E2EFixture.h"

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace e2e
{
namespace
{

namespace fs = std::filesystem;

constexpr std::uint64_t MiB = std::uint64_t(1) << 20;

enum class Damage
{
    Pipe,
    Folder,
    Huge,
    Truncated
};

enum class Outcome
{
    FailedStart, // status 1, "drawdrill cannot start: <named>" on the error stream
    EngineError, // status 255
    ComesUp      // the title screen, then SIGTERM ends it with status 0
};

struct DamagedFileCase
{
    const char* name;
    const char* file; // below the program folder
    Damage damage;
    std::uint64_t bound; // the kind's bound, for Huge
    Outcome outcome;
    const char* named; // what Log.html (or, for game.config, the error stream) says
};

class DamagedFileTest : public ProgramTest, public ::testing::WithParamInterface<DamagedFileCase>
{
protected:
    void damage(const DamagedFileCase& c)
    {
        const fs::path path = installation.programPath(c.file);
        const std::string bytes = installation.read(path.string());
        ASSERT_GT(bytes.size(), 16u) << path;
        ASSERT_TRUE(fs::remove(path));
        switch (c.damage)
        {
        case Damage::Pipe:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case Damage::Folder:
            ASSERT_TRUE(fs::create_directory(path));
            break;
        case Damage::Huge:
            ASSERT_TRUE(installation.write(path.string(), bytes));
            fs::resize_file(path, c.bound + 1);
            break;
        case Damage::Truncated:
            ASSERT_TRUE(installation.write(path.string(), bytes.substr(0, bytes.size() / 2)));
            break;
        }
    }
};

long long millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

TEST_P(DamagedFileTest, NamesTheFileAndNeverHangs)
{
    const DamagedFileCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(damage(c));

    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(program->start());
    // Either it ends by itself or its title screen comes; nothing else.
    int status = -1000;
    while (millisecondsSince(started) < StartTimeoutMs)
    {
        status = program->wait(0);
        if (status != -1000 || program->findTrace("screen MainMenu") >= 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const long long ranMs = millisecondsSince(started);

    const std::string log = installation.read(installation.programPath("Log.html"));
    const std::string output = program->standardError();
    if (c.outcome != Outcome::ComesUp)
        std::printf("%s: ended by itself after %lld ms\n", c.name, ranMs);
    switch (c.outcome)
    {
    case Outcome::FailedStart:
        EXPECT_EQ(status, 1) << "after " << ranMs << " ms";
        EXPECT_NE(log.find(std::string("Error: ") + c.named), std::string::npos) << log;
        EXPECT_NE(output.find(std::string("drawdrill cannot start: ") + c.named), std::string::npos)
            << output;
        break;
    case Outcome::EngineError:
        EXPECT_EQ(status, 255) << "after " << ranMs << " ms";
        EXPECT_NE(log.find(c.named), std::string::npos) << log;
        EXPECT_NE(output.find(std::string("drawdrill cannot start: ")), std::string::npos) << output;
        EXPECT_NE(output.find(c.named), std::string::npos) << output;
        break;
    case Outcome::ComesUp:
    {
        ASSERT_EQ(status, -1000) << "the program ended instead of coming up";
        ASSERT_GE(program->findTrace("screen MainMenu"), 0) << "no title screen within " << ranMs << " ms";
        const std::string said = c.file == std::string("game.config") ? output : log;
        EXPECT_NE(said.find(c.named), std::string::npos) << said;
        // An observation, not a timing of the code: the process is gone
        // within a second of the signal, as seen from here.
        const auto signalled = std::chrono::steady_clock::now();
        ASSERT_EQ(::kill(program->processId(), SIGTERM), 0);
        const int afterSignal = program->wait(StepTimeoutMs);
        const long long endedMs = millisecondsSince(signalled);
        EXPECT_EQ(afterSignal, 0);
        EXPECT_LE(endedMs, 1000) << "SIGTERM took " << endedMs << " ms to end the program";
        RecordProperty("msAfterSigterm", static_cast<int>(endedMs));
        std::printf("%s: up after %lld ms, gone %lld ms after SIGTERM\n", c.name, ranMs, endedMs);
        break;
    }
    }
    EXPECT_EQ(output.find("AddressSanitizer"), std::string::npos) << output;
    EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;
}

// The bounds of each kind, as the program holds them (os/ReadLimits.h).
constexpr std::uint64_t Layout = 8 * MiB, Font = 64 * MiB, Shader = 1 * MiB, Sound = 64 * MiB,
                        Picture = 64 * MiB, Frames = 512 * MiB;

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFileTest,
    ::testing::Values(
        // A layout and a skin: every screen needs its own.
        DamagedFileCase{"LayoutPipe", "UI/MainMenu.xml", Damage::Pipe, 0, Outcome::FailedStart,
                        "Unable to load layout UI/MainMenu.xml: it is a pipe, not a file"},
        DamagedFileCase{"LayoutFolder", "UI/OptionsMenu.xml", Damage::Folder, 0, Outcome::FailedStart,
                        "Unable to load layout UI/OptionsMenu.xml: it is a folder, not a file"},
        DamagedFileCase{"LayoutHuge", "UI/ResultsMenu.xml", Damage::Huge, Layout, Outcome::FailedStart,
                        "Unable to load layout UI/ResultsMenu.xml: it is larger than 8388608 bytes"},
        DamagedFileCase{"LayoutTruncated", "UI/TargetMenu.xml", Damage::Truncated, 0, Outcome::FailedStart,
                        "Unable to load layout UI/TargetMenu.xml: Error=XML_ERROR_"},
        DamagedFileCase{"SkinPipe", "UI/Buttons.xml", Damage::Pipe, 0, Outcome::FailedStart,
                        "Unable to load skin UI/Buttons.xml: it is a pipe, not a file"},
        // The GUI's font and the drill's own.
        DamagedFileCase{"GuiFontPipe", "UI/English.ttf", Damage::Pipe, 0, Outcome::FailedStart,
                        "Unable to load font UI/English.ttf: it is a pipe, not a file"},
        DamagedFileCase{"GuiFontHuge", "UI/English.ttf", Damage::Huge, Font, Outcome::FailedStart,
                        "Unable to load font UI/English.ttf: it is larger than 67108864 bytes"},
        DamagedFileCase{"DrillFontFolder", "res/Fonts/Oswald-Bold.ttf", Damage::Folder, 0,
                        Outcome::FailedStart,
                        "Unable to load font res/Fonts/Oswald-Bold.ttf: it is a folder, not a file"},
        DamagedFileCase{"DrillFontTruncated", "res/Fonts/Oswald-Bold.ttf", Damage::Truncated, 0,
                        Outcome::FailedStart,
                        "Unable to load font res/Fonts/Oswald-Bold.ttf: not a usable TrueType font"},
        // The action list the targets need; the frame sequence they can do
        // without (they keep their picture).
        DamagedFileCase{"ListPipe", "Actions/Target.list", Damage::Pipe, 0, Outcome::FailedStart,
                        "Unable to load action list Actions/Target.list: it is a pipe, not a file"},
        DamagedFileCase{"ListHuge", "Actions/Target.list", Damage::Huge, Layout, Outcome::FailedStart,
                        "Unable to load action list Actions/Target.list: it is larger than 8388608 bytes"},
        DamagedFileCase{"FrameIndexPipe", "Actions/TargetTurn.info", Damage::Pipe, 0, Outcome::ComesUp,
                        "Unable to load action info Actions/TargetTurn.info: it is a pipe, not a file"},
        DamagedFileCase{"FrameIndexTruncated", "Actions/TargetTurn.info", Damage::Truncated, 0,
                        Outcome::ComesUp,
                        "Unable to load action info Actions/TargetTurn.info: it is not a valid frame index"},
        DamagedFileCase{"FramesPipe", "Actions/TargetTurn.anim", Damage::Pipe, 0, Outcome::ComesUp,
                        "Unable to load action anim Actions/TargetTurn.anim: it is a pipe, not a file"},
        DamagedFileCase{
            "FramesHuge", "Actions/TargetTurn.anim", Damage::Huge, Frames, Outcome::ComesUp,
            "Unable to load action anim Actions/TargetTurn.anim: it is larger than 536870912 bytes"},
        // Shaders, sounds and pictures are the engine's: fatal, named.
        DamagedFileCase{"ShaderPipe", "res/shaders/sprite.vert", Damage::Pipe, 0, Outcome::EngineError,
                        "Failed to load file: res/shaders/sprite.vert (it is a pipe, not a file)"},
        DamagedFileCase{"ShaderHuge", "res/shaders/sprite.vert", Damage::Huge, Shader, Outcome::EngineError,
                        "Failed to load file: res/shaders/sprite.vert (it is larger than 1048576 bytes"},
        DamagedFileCase{"ShaderTruncated", "res/shaders/sprite.frag", Damage::Truncated, 0,
                        Outcome::EngineError, "res/shaders/sprite.frag"},
        DamagedFileCase{"SoundPipe", "res/Sounds/Hit.wav", Damage::Pipe, 0, Outcome::EngineError,
                        "Failed to load audio file res/Sounds/Hit.wav: it is a pipe, not a file."},
        DamagedFileCase{"SoundHuge", "res/Sounds/Miss.wav", Damage::Huge, Sound, Outcome::EngineError,
                        "Failed to load audio file res/Sounds/Miss.wav: it is larger than 67108864 bytes"},
        DamagedFileCase{"SoundTruncated", "res/Sounds/Hit.wav", Damage::Truncated, 0, Outcome::EngineError,
                        "Failed to load wave file; file is missing data (res/Sounds/Hit.wav)."},
        DamagedFileCase{
            "PictureFolder", "res/Textures/Background.png", Damage::Folder, 0, Outcome::EngineError,
            "Failed to open image file 'res/Textures/Background.png': it is a folder, not a file."},
        DamagedFileCase{
            "PictureHuge", "res/Textures/Title.png", Damage::Huge, Picture, Outcome::EngineError,
            "Failed to open image file 'res/Textures/Title.png': it is larger than 67108864 bytes"},
        DamagedFileCase{"PictureTruncated", "res/Textures/Background.png", Damage::Truncated, 0,
                        Outcome::EngineError, "PNG file 'res/Textures/Background.png': "},
        // game.config: without it the window takes its defaults.
        DamagedFileCase{"ConfigPipe", "game.config", Damage::Pipe, 0, Outcome::ComesUp,
                        "Failed to open file 'game.config': it is a pipe, not a file."}),
    [](const ::testing::TestParamInfo<DamagedFileCase>& info) { return std::string(info.param.name); });

// The shot ring is not a file but fails the same way: a name the system
// refuses (here one with a second '/'; on a range PC a block another
// account holds) is a failed start that says which block.
TEST_F(ProgramTest, AShotRingThatCannotBeOpenedIsAFailedStartNamingIt)
{
    program = std::make_unique<Program>(installation, display, "/drawdrill-e2e-no/such-ring");
    ASSERT_TRUE(program->start());
    EXPECT_EQ(program->wait(StartTimeoutMs), 1);
    const std::string log = installation.read(installation.programPath("Log.html"));
    EXPECT_NE(log.find("Error: Unable to open or create the shot ring /drawdrill-e2e-no/such-ring"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Error: Unable to create camera interface."), std::string::npos) << log;
    EXPECT_NE(
        program->standardError().find(
            "drawdrill cannot start: Unable to open or create the shot ring /drawdrill-e2e-no/such-ring"),
        std::string::npos)
        << program->standardError();
}

// A failed start with no place for its log: Log.html (or the file it is
// written to first) a folder. What the page would have said goes to the
// error stream and the trace, and the program still ends with its status.
TEST_F(ProgramTest, AFailedStartWhoseLogCannotBeWrittenSaysItOnTheErrorStreamAndInTheTrace)
{
    for (const char* inTheWay : {"Log.html", "Log.html.tmp"})
    {
        SCOPED_TRACE(inTheWay);
        ASSERT_TRUE(fs::create_directories(installation.programPath(inTheWay) + "/inside"));
        const std::string layout = installation.programPath("UI/TargetMenu.xml");
        ASSERT_TRUE(fs::remove(layout) || !fs::exists(layout));
        const size_t before = program->trace().size();
        ASSERT_TRUE(program->start());
        EXPECT_EQ(program->wait(StartTimeoutMs), 1);
        // The error stream collects every start of the test; this start's
        // notice is the latest one, and the only one of this start.
        const std::string all = program->standardError();
        const size_t notice = all.rfind("Log.html cannot be written; its reports follow here");
        ASSERT_NE(notice, std::string::npos) << all;
        EXPECT_EQ(notice == all.find("Log.html cannot be written"), std::string(inTheWay) == "Log.html")
            << "said once a start: " << all;
        const std::string output = all.substr(notice);
        EXPECT_NE(output.find("Error: Unable to load layout UI/TargetMenu.xml: it does not exist"),
                  std::string::npos)
            << output;
        EXPECT_GE(program->findTrace("log unwritable ", before), 0);
        EXPECT_GE(
            program->findTrace("log Unable to load layout UI/TargetMenu.xml: it does not exist", before), 0);
        EXPECT_GE(program->findTrace("fatal Unable to load layout UI/TargetMenu.xml", before), 0);
        EXPECT_TRUE(fs::is_directory(installation.programPath(inTheWay)));
        fs::remove_all(installation.programPath(inTheWay));
    }
}

} // namespace
} // namespace e2e
