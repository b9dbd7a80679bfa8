// The control event queue and the drain protocol the screens use: records
// come out in posting order, carry their arguments by value, and events that
// a handler posts while the queue is drained are handled in the same drain.

#include "gui/GUIMessageQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The screens' loop: copy the front, pop it, then dispatch the copy.
template <typename Handler> void drain(GUIMessageQueue& queue, Handler handler)
{
    while (queue.size() != 0)
    {
        GUIMessage message = queue.front();
        queue.popFront();
        handler(message);
    }
}

} // namespace

TEST(GUIMessageQueue, KeepsPostingOrderAndArguments)
{
    auto queue = GUIMessageQueue::create();
    ASSERT_TRUE(queue);
    queue->post("Start", Pressed, 0);
    queue->post("Alpha", SetAlpha, 2, "0.5", "extra");
    queue->post("Start", Released, 0);
    ASSERT_EQ(queue->size(), 3u);

    std::vector<GUIMessage> seen;
    drain(*queue, [&](const GUIMessage& m) { seen.push_back(m); });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].sender, "Start");
    EXPECT_EQ(seen[0].type, Pressed);
    EXPECT_TRUE(seen[0].args.empty());
    EXPECT_EQ(seen[1].args, (std::vector<std::string>{"0.5", "extra"}));
    EXPECT_EQ(seen[2].type, Released);
    EXPECT_EQ(queue->size(), 0u);
}

TEST(GUIMessageQueue, EventsPostedDuringDrainAreHandledInTheSameDrain)
{
    auto queue = GUIMessageQueue::create();
    queue->post("Options", Released, 0);
    std::vector<std::string> handled;
    drain(*queue,
          [&](const GUIMessage& m)
          {
              handled.push_back(m.sender);
              // A handler that switches screens may post again; the record it got
              // is a copy, so the queue changing under it does no harm.
              if (m.sender == "Options")
                  queue->post("Back", Released, 0);
          });
    EXPECT_EQ(handled, (std::vector<std::string>{"Options", "Back"}));
}

TEST(GUIMessageQueue, FrontOfAnEmptyQueueIsAnEmptyRecordAndPopDoesNothing)
{
    GUIMessageQueue queue;
    EXPECT_EQ(queue.front().sender, "");
    EXPECT_EQ(queue.front().type, 0);
    queue.popFront();
    EXPECT_EQ(queue.size(), 0u);
}

TEST(GUIMessageQueue, NullArgumentStringsBecomeEmptyArguments)
{
    GUIMessageQueue queue;
    queue.post("X", SetAlpha, 1, static_cast<const char*>(nullptr));
    ASSERT_EQ(queue.front().args.size(), 1u);
    EXPECT_EQ(queue.front().args[0], "");
}
