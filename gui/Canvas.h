#pragma once
// The one coordinate space the drill and the GUI draw in: 1280 wide and 720
// high, origin top left, y downwards. The drill's canvas, the GUI's
// reference frame and the TestMode window all have this size; window
// pixels map onto it by the window's size over these. The only place the
// two numbers are written.

namespace canvas
{

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr float WidthF = static_cast<float>(Width);
constexpr float HeightF = static_cast<float>(Height);

} // namespace canvas
