#include "drill/ActionManager.h"

#include "config/File.h"
#include "config/INIReader.h"
#include "drill/Action.h"
#include "log/Log.h"
#include "os/ReadLimits.h"

#include <cstring>
#include <new>
#include <vector>

namespace
{

// Section names are cut at the same length the INI reader keeps.
constexpr std::size_t kNameLimit = 127;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The section names of an INI text in the order they first appear, spelled
// as written. The INI reader answers lookups without regard to case but does
// not keep the order or the spelling, and the list needs both: sections are
// taken in file order, and only "VideoInfo" spelled so is the video section.
// The line rules follow the reader's: comments, indented continuation lines,
// and a ';' after whitespace starting a comment.
std::vector<std::string> sectionsInOrder(const std::string& text)
{
    std::vector<std::string> sections;
    bool afterKey = false;
    std::size_t pos = 0;
    bool firstLine = true;
    while (pos < text.size())
    {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (firstLine && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        firstLine = false;

        while (!line.empty() && isSpace(line.back()))
            line.pop_back();
        std::size_t start = 0;
        while (start < line.size() && isSpace(line[start]))
            ++start;
        bool indented = start > 0;
        line.erase(0, start);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (afterKey && indented)
            continue;
        if (line[0] == '[')
        {
            bool wasSpace = false;
            std::size_t close = 1;
            for (; close < line.size(); ++close)
            {
                if (line[close] == ']' || (wasSpace && line[close] == ';'))
                    break;
                wasSpace = isSpace(line[close]);
            }
            if (close < line.size() && line[close] == ']')
            {
                std::string name = line.substr(1, std::min(close - 1, kNameLimit));
                bool seen = false;
                for (const std::string& s : sections)
                    seen = seen || s == name;
                if (!seen)
                    sections.push_back(name);
                afterKey = false;
            }
        }
        else
        {
            afterKey = true;
        }
    }
    return sections;
}

} // namespace

std::shared_ptr<ActionManager> ActionManager::create(const std::string& name)
{
    std::shared_ptr<ActionManager> manager(new (std::nothrow) ActionManager());
    if (manager)
        manager->load(name);
    return manager;
}

const ActionInfo* ActionManager::find(const std::string& name) const
{
    auto found = actions_.find(name);
    return found == actions_.end() ? nullptr : &found->second;
}

bool ActionManager::load(const std::string& name)
{
    const std::string path = "Actions/" + name + ".list";
    std::shared_ptr<File> file = File::create();
    if (!file)
        return false;
    std::string reason;
    if (!file->openForReading(path, os::textFileLimit, &reason))
    {
        logError("Unable to load action list %s: it %s", path.c_str(), reason.c_str());
        return false;
    }
    const std::int32_t bytes = file->size();
    std::string text(static_cast<std::size_t>(bytes < 0 ? 0 : bytes), '\0');
    if (bytes < 0 || (bytes > 0 && !file->read(&text[0], text.size())))
    {
        logError("Unable to load action list %s: it could not be read whole", path.c_str());
        return false;
    }
    file->close();

    // One text for both readers, so the order scan and the values agree.
    std::shared_ptr<INIReader> reader = INIReader::createFromText(text.data(), text.size());
    if (!reader)
    {
        logError("Unable to load action list %s: it is not an INI file", path.c_str());
        return false;
    }

    for (const std::string& section : sectionsInOrder(text))
    {
        if (section == "BackgroundInfo")
            continue;
        if (section == "VideoInfo")
        {
            std::string video = reader->GetValue(section, "Video1", "");
            if (video.empty())
            {
                logError("Unable to load action list %s: its VideoInfo names no Video1", path.c_str());
                return false;
            }
            video_ = Action::create(video);
            continue;
        }
        ActionInfo info;
        info.Video = reader->GetValue(section, "Video", "");
        info.PositionX = static_cast<float>(reader->GetReal(section, "PositionX", 0.0));
        info.PositionY = static_cast<float>(reader->GetReal(section, "PositionY", 0.0));
        info.ScaleX = static_cast<float>(reader->GetReal(section, "ScaleX", 0.0));
        info.ScaleY = static_cast<float>(reader->GetReal(section, "ScaleY", 0.0));
        info.Width = reader->GetInteger(section, "Width", 0);
        info.Height = reader->GetInteger(section, "Height", 0);
        info.StartFrame = reader->GetInteger(section, "StartFrame", 0);
        info.EndFrame = reader->GetInteger(section, "EndFrame", 0);
        info.IsLayer = reader->GetFlag(section, "IsLayer", false);
        actions_[section] = info;
    }
    if (actions_.empty())
        logError("Unable to load action list %s: it holds no actions", path.c_str());
    return !actions_.empty();
}
