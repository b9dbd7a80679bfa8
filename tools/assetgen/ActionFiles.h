#pragma once
// Writing a frame sequence (".info" index and ".anim" frames) and an action
// list (".list") in the layout the drill's reader takes.

#include "tools/assetgen/TargetArt.h"

#include <string>
#include <vector>

namespace assetgen
{

// Writes folder/name.info and folder/name.anim. Frames are stored bottom row
// first; a compressed frame that would not come out smaller than the raw
// frame is stored raw, since the reader tells them apart by size alone.
bool writeSequence(const std::string& folder, const std::string& name,
                   const std::vector<TargetFrame>& frames);

// Writes folder/listName.list naming `video` and the actions.
bool writeActionList(const std::string& folder, const std::string& listName, const std::string& video,
                     int width, int height, const std::vector<TargetActionRange>& actions);

} // namespace assetgen
