#include "framework/Logger.h"
#include "tests/support/FatalExit.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string captured;
void capture(engine::Logger::Level, const char* message)
{
    captured += message;
}

struct LoggerTarget : ::testing::Test
{
    void SetUp() override
    {
        captured.clear();
        engine::Logger::set(engine::Logger::LEVEL_WARN, capture);
    }
    void TearDown() override { engine::Logger::set(engine::Logger::LEVEL_WARN, nullptr); }
};

namespace inner
{
struct Thing
{
    static int* create(const char*) { return nullptr; }
    void warnTwice() { ENGINE_WARN("value %d of %s", 7, "seven"); }
};
} // namespace inner

} // namespace

TEST(LoggerFunctionName, KeepsOnlyTheQualifiedName)
{
    struct Case
    {
        const char* pretty;
        const char* name;
    } cases[] = {
        {"static engine::Properties* engine::Properties::create(const char*)", "engine::Properties::create"},
        {"void engine::Properties::readProperties(engine::Stream*)", "engine::Properties::readProperties"},
        {"engine::Properties* engine::getPropertiesFromNamespacePath(engine::Properties*, const "
         "std::vector<std::__cxx11::basic_string<char> >&)",
         "engine::getPropertiesFromNamespacePath"},
        {"std::map<int, int> engine::Foo<A, B>::bar(int) const", "engine::Foo<A, B>::bar"},
        {"engine::Texture::Texture()", "engine::Texture::Texture"},
        {"const std::string& engine::Properties::getText(const char*)", "engine::Properties::getText"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::Logger::functionName(c.pretty), c.name) << c.pretty;
}

TEST_F(LoggerTarget, WarningIsWrittenInThreePieces)
{
    inner::Thing().warnTwice();
    EXPECT_EQ(captured, "{anonymous}::inner::Thing::warnTwice -- value 7 of seven\n");
}

TEST_F(LoggerTarget, LongMessagesAreNotCut)
{
    std::string longText(5000, 'x');
    engine::Logger::log(engine::Logger::LEVEL_WARN, "%s|", longText.c_str());
    EXPECT_EQ(captured, longText + "|");
}

TEST(LoggerDeathTest, ErrorWritesToStderrAndExitsWithMinusOne)
{
    EXPECT_EXIT(
        ENGINE_ERROR("Failed to load file: %s", "res/x.png"),
        ::testing::ExitedWithCode(testsupport::fatalExitStatus),
        "LoggerDeathTest_ErrorWritesToStderrAndExitsWithMinusOne_Test::TestBody -- Failed to load file: "
        "res/x.png\n");
}
