#pragma once
// One action list, "Actions/<name>.list": named frame ranges ("Off",
// "TurnOn", ...) of a single frame sequence, the list's video. Made once by
// the round controller and shared by all targets, which look their actions up
// here and decode frames through video(). A list that cannot be read gives a
// manager without actions; a list without a usable video gives one whose
// video() is empty, and targets then keep the picture they have.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class Action;

struct ActionInfo
{
    std::string Video;
    float PositionX = 0.0f;
    float PositionY = 0.0f;
    float ScaleX = 0.0f;
    float ScaleY = 0.0f;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t StartFrame = 0;
    std::int32_t EndFrame = 0;
    bool IsLayer = false;
};

class ActionManager
{
public:
    // A manager with load(name) already run; its result is not a reason to
    // fail, so the pointer is empty only when memory runs out.
    static std::shared_ptr<ActionManager> create(const std::string& name);

    // Reads the list. True when it was read to its end and holds at least
    // one action. Actions read before a failure are kept.
    bool load(const std::string& name);

    // The action of that name (exact match), or nullptr.
    const ActionInfo* find(const std::string& name) const;

    // The sequence every action plays; empty without a usable "VideoInfo".
    const std::shared_ptr<Action>& video() const { return video_; }

    const std::map<std::string, ActionInfo>& actions() const { return actions_; }

private:
    ActionManager() = default;

    std::shared_ptr<Action> video_;
    std::map<std::string, ActionInfo> actions_;
};
