#pragma once
// First-in first-out queue of control events. The GUI manager owns the one
// queue; controls post into it from their press and release handlers and the
// screens drain it once per update. It never limits its size and never clears
// itself: events one screen leaves behind are seen by the next that drains.

#include "gui/GUIMessage.h"

#include <deque>
#include <memory>

class GUIMessageQueue
{
public:
    static std::shared_ptr<GUIMessageQueue> create();

    // Appends (sender, type, the argc C strings in order). Null strings are
    // stored as empty arguments rather than read.
    void post(const std::string& sender, int type, int argc, ...);
    void post(const GUIMessage& message);

    size_t size() const { return messages_.size(); }
    bool empty() const { return messages_.empty(); }

    // The oldest record. Callers copy it before popFront so that a handler
    // may post or switch screens safely; calling it on an empty queue is a
    // caller fault and yields a shared empty record instead of undefined
    // behaviour.
    const GUIMessage& front() const;
    void popFront();

private:
    std::deque<GUIMessage> messages_;
};
