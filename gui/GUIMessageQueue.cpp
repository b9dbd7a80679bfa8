#include "gui/GUIMessageQueue.h"

#include <cstdarg>

std::shared_ptr<GUIMessageQueue> GUIMessageQueue::create()
{
    return std::make_shared<GUIMessageQueue>();
}

void GUIMessageQueue::post(const std::string& sender, int type, int argc, ...)
{
    va_list args;
    va_start(args, argc);
    GUIMessage message = makeGUIMessage(sender, type, argc, args);
    va_end(args);
    messages_.push_back(std::move(message));
}

void GUIMessageQueue::post(const GUIMessage& message)
{
    messages_.push_back(message);
}

const GUIMessage& GUIMessageQueue::front() const
{
    static const GUIMessage none;
    return messages_.empty() ? none : messages_.front();
}

void GUIMessageQueue::popFront()
{
    if (!messages_.empty())
        messages_.pop_front();
}
