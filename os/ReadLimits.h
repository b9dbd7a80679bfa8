#pragma once
// The largest file of each kind the program reads, in bytes. Each bound is
// far above any real installation's file of that kind and low enough that a
// damaged one (a log pasted over a shader, a disk image where a font
// belongs) is refused at once with its name, instead of ending in an
// allocation failure or minutes of parsing.

#include <cstdint>

namespace os
{

constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;

constexpr std::uint64_t shaderFileLimit = 1 * kMiB;
// GUI layouts and skins, action lists and indexes, game.config, INI files.
constexpr std::uint64_t textFileLimit = 8 * kMiB;
// game.config and other properties files: a few hundred bytes in practice;
// their parse may copy several entries per byte (inheritance).
constexpr std::uint64_t propertiesFileLimit = 1 * kMiB;
constexpr std::uint64_t fontFileLimit = 64 * kMiB;
// Pictures (PNG, DDS, PVR) and sounds (WAV, Ogg) are read whole into memory.
constexpr std::uint64_t pictureFileLimit = 64 * kMiB;
constexpr std::uint64_t soundFileLimit = 64 * kMiB;
// An action's frame file is read frame by frame, never whole.
constexpr std::uint64_t frameFileLimit = 512 * kMiB;
// Launcher.ini holds one program path.
constexpr std::uint64_t launcherFileLimit = 64 * 1024;
// The most of a shader compiler's message kept beside the shader.
constexpr std::uint64_t shaderErrorDumpLimit = 64 * 1024;

} // namespace os
