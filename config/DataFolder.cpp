#include "config/DataFolder.h"

namespace
{
std::string folderInUse;
} // namespace

void setDataFolder(const std::string& folder)
{
    folderInUse = folder;
}

const std::string& dataFolder()
{
    return folderInUse;
}

bool dataFolderMoved()
{
    return !folderInUse.empty();
}

std::string dataPath(const std::string& relative)
{
    if (folderInUse.empty())
        return relative;
    const char last = folderInUse.back();
    return last == '/' || last == '\\' ? folderInUse + relative : folderInUse + "/" + relative;
}
