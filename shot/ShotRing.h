#pragma once
// The byte layout of the shot ring shared with the camera process, and the
// ordered accesses both sides use on its control fields. The layout is an
// interprocess format: every offset is fixed and checked below. Both this
// program (the reader) and the camera simulator (a writer) include it.
//
// Ordering: a writer fills entry writeIndex and then publishes writeIndex with
// a release store; the reader loads writeIndex with acquire before it copies
// the entry, and hands the entry back by a release store of readIndex, which
// the writer loads with acquire before reusing that entry.

#include "shot/RingAtomics.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace shot
{

constexpr int RING_ENTRIES = 16;
constexpr size_t RING_BYTES = 336;
// The camera process looks for exactly this name. POSIX names of shared
// memory start with a slash; Windows names of file mappings have none.
#if defined(_WIN32)
constexpr const char* DEFAULT_RING_NAME = "CameraInterfaceHandle";
#else
constexpr const char* DEFAULT_RING_NAME = "/CameraInterfaceHandle";
#endif
// Overrides the block's name, so parallel tests and test rigs use blocks of their own.
constexpr const char* RING_NAME_VARIABLE = "DRAWDRILL_SHM_NAME";

struct ShotRingBlock
{
    float shotX[RING_ENTRIES];
    float shotY[RING_ENTRIES];
    uint32_t shotAux[RING_ENTRIES];
    int64_t shotTime[RING_ENTRIES];
    int32_t readIndex;
    int32_t writeIndex;
    uint8_t gameActive;
    uint8_t reserved[7];
};

static_assert(sizeof(float) == 4, "shot coordinates are 32-bit floats");
static_assert(offsetof(ShotRingBlock, shotX) == 0, "shotX at 0");
static_assert(offsetof(ShotRingBlock, shotY) == 64, "shotY at 64");
static_assert(offsetof(ShotRingBlock, shotAux) == 128, "shotAux at 128");
static_assert(offsetof(ShotRingBlock, shotTime) == 192, "shotTime at 192");
static_assert(offsetof(ShotRingBlock, readIndex) == 320, "readIndex at 320");
static_assert(offsetof(ShotRingBlock, writeIndex) == 324, "writeIndex at 324");
static_assert(offsetof(ShotRingBlock, gameActive) == 328, "gameActive at 328");
static_assert(offsetof(ShotRingBlock, reserved) == 329, "reserved at 329");
static_assert(sizeof(ShotRingBlock) == RING_BYTES, "the block is 336 bytes");

// True for an index that names one of the entries.
constexpr bool isRingIndex(int32_t index)
{
    return index >= 0 && index < RING_ENTRIES;
}

// The index after index, wrapping at the end of the ring.
constexpr int32_t nextRingIndex(int32_t index)
{
    return index + 1 >= RING_ENTRIES ? 0 : index + 1;
}

// Loads of what the other process wrote: nothing after them is read early.
inline int32_t loadAcquire(const int32_t& field)
{
    return atomics::loadAcquire(field);
}

inline uint8_t loadAcquire(const uint8_t& field)
{
    return atomics::loadAcquire(field);
}

// Stores that publish: nothing before them is written late.
inline void storeRelease(int32_t& field, int32_t value)
{
    atomics::storeRelease(field, value);
}

inline void storeRelease(uint8_t& field, uint8_t value)
{
    atomics::storeRelease(field, value);
}

// Entry fields: single-copy atomic so a misbehaving writer can at worst give
// a wrong shot, never let the compiler tear or merge the copy.
template <typename T> inline T loadEntry(const T& field)
{
    return atomics::loadRelaxed(field);
}

template <typename T> inline void storeEntry(T& field, T value)
{
    atomics::storeRelaxed(field, value);
}

// Floats travel as their bit patterns through the atomic helpers.
inline float loadEntry(const float& field)
{
    uint32_t bits = atomics::loadRelaxed(*reinterpret_cast<const uint32_t*>(&field));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void storeEntry(float& field, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    atomics::storeRelaxed(*reinterpret_cast<uint32_t*>(&field), bits);
}

// The block's name: DRAWDRILL_SHM_NAME when set and usable, otherwise
// DEFAULT_RING_NAME. Where names start with a slash, a name without one gets it.
std::string ringName();

} // namespace shot
