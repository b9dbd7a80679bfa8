// A range PC may start the drill as its X server's only client (xinit, or a
// display manager's bare session): such a server resets when its last client
// leaves, and a connection that arrives while it resets is refused. The
// drill asks for the monitors before its window exists; were that question
// asked over a connection of its own, closed again before the window opened,
// the window's connection could meet the resetting server and the start
// would fail (how often depends on the machine's timing). The server's own
// audit log shows every connection and its end, so the test sees the closed
// connection itself, not only the starts that happen to fail.

#include "tests/e2e/harness/E2EFixture.h"

#include <csignal>
#include <map>
#include <regex>
#include <signal.h>
#include <sstream>

namespace e2e
{
namespace
{

// Connections of the process pid that the server log shows closed, each as
// the log line that closed it.
std::vector<std::string> closedConnections(const std::string& log, int pid)
{
    static const std::regex connected(R"(client (\d+) connected from .*pid=(\d+))");
    static const std::regex disconnected(R"(client (\d+) disconnected)");
    std::map<int, int> owner; // client number -> process id, while connected
    std::vector<std::string> closed;
    std::istringstream lines(log);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line))
    {
        if (std::regex_search(line, match, connected))
            owner[std::stoi(match[1])] = std::stoi(match[2]);
        else if (std::regex_search(line, match, disconnected))
        {
            const auto client = owner.find(std::stoi(match[1]));
            if (client != owner.end() && client->second == pid)
                closed.push_back(line);
            if (client != owner.end())
                owner.erase(client);
        }
    }
    return closed;
}

TEST(XServerReset, EveryStartOnAServerThatResetsWhenIdleReachesTheTitleOnItsFirstConnection)
{
    Installation installation;
    ASSERT_TRUE(installation.ready())
        << "the program folder could not be copied from " << DRAWDRILL_PROGRAM_DIR;
    // No idle connection of the test's own: between two starts the server
    // has no client at all and resets.
    const std::string serverLog = installation.path("Xvfb.log");
    testsupport::Xvfb display("1920x1080x24", {"-audit", "4"}, testsupport::Xvfb::Lifetime::ResetsWhenIdle,
                              serverLog);
    ASSERT_TRUE(display.running()) << "Xvfb did not start";

    constexpr int starts = 20;
    int reached = 0;
    for (int start = 1; start <= starts; ++start)
    {
        Program program(installation, display, uniqueShmName());
        const size_t before = program.trace().size();
        ASSERT_TRUE(program.start({"TestMode"})) << "start " << start << ": the program could not be started";
        if (program.waitForTrace("screen MainMenu", StartTimeoutMs, before) >= 0)
        {
            ++reached;
            const std::vector<std::string> closed =
                closedConnections(installation.read(serverLog), program.processId());
            EXPECT_TRUE(closed.empty())
                << "start " << start << ": a connection to the X server closed before the "
                << "title screen came (" << closed.size() << "), first: " << closed.front();
        }
        else
        {
            ADD_FAILURE() << "start " << start << " never reached the title; status " << program.wait(0)
                          << "\nLog.html:\n"
                          << installation.read(installation.programPath("Log.html")) << "\nprogram output:\n"
                          << program.standardError();
        }
        if (program.running())
        {
            ASSERT_EQ(::kill(program.processId(), SIGTERM), 0);
            EXPECT_EQ(program.wait(StepTimeoutMs), 0) << "start " << start << ": SIGTERM must end it cleanly";
        }
    }
    EXPECT_EQ(reached, starts) << "starts that reached the title screen";
}

} // namespace
} // namespace e2e
