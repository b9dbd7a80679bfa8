// Input files that are damaged or never end do not stop the program from
// coming up: an INI file linked to a device that never ends counts as
// unreadable (the drill options fall back to their defaults, a translations
// file is reported in the log), and a damaged window icon is skipped without
// a word.

#include "tests/e2e/harness/E2EFixture.h"

#include <filesystem>

namespace e2e
{
namespace
{

namespace fs = std::filesystem;

struct HostileInputCase
{
    const char* name;
    const char* file;   // below the program folder
    bool endless;       // linked to /dev/zero; otherwise cut to half its length
    const char* logged; // the one line Log.html must hold, or nullptr for no log
};

class HostileInputTest : public ProgramTest, public ::testing::WithParamInterface<HostileInputCase>
{
};

TEST_P(HostileInputTest, TheProgramComesUpAndEndsNormally)
{
    const HostileInputCase& c = GetParam();
    const fs::path path = installation.programPath(c.file);
    fs::create_directories(path.parent_path());
    if (c.endless)
    {
        std::error_code ignored;
        fs::remove(path, ignored);
        fs::create_symlink("/dev/zero", path);
    }
    else
    {
        const std::string bytes = installation.read(path.string());
        ASSERT_GT(bytes.size(), 16u) << path;
        ASSERT_TRUE(installation.write(path.string(), bytes.substr(0, bytes.size() / 2)));
    }

    ASSERT_NO_FATAL_FAILURE(startToMenu());
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
    const std::string log = installation.read(installation.programPath("Log.html"));
    if (c.logged == nullptr)
        EXPECT_TRUE(log.empty()) << log;
    else
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(program->standardError().find(fs::path(c.file).filename().string()), std::string::npos)
        << program->standardError();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileInputTest,
    ::testing::Values(HostileInputCase{"EndlessOptions", "Options/Options.ini", true, nullptr},
                      HostileInputCase{"EndlessTranslations", "Translations/Zero.ini", true,
                                       "Unable to load translations file Translations/Zero.ini"},
                      HostileInputCase{"DamagedIcon", "res/Textures/Icon.png", false, nullptr}),
    [](const ::testing::TestParamInfo<HostileInputCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace e2e
