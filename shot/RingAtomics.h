#pragma once
// The only place that names a compiler's atomic builtins: single-copy atomic
// loads and stores of the shot ring's fields, relaxed or with acquire/release
// ordering. The block is shared with another process, so std::atomic (whose
// layout and lock-freedom the standard does not promise for memory it did
// not construct) is not used on it. GCC and Clang get their __atomic
// builtins; MSVC gets the Interlocked intrinsics, which are full barriers and
// so stronger than asked. Only 1-, 4- and 8-byte integers are handled; the
// ring holds nothing else.

#include <cstdint>
#include <type_traits>

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

namespace shot
{
namespace atomics
{

template <typename T> constexpr bool isRingWord()
{
    return std::is_integral<T>::value && (sizeof(T) == 1 || sizeof(T) == 4 || sizeof(T) == 8);
}

#if defined(_MSC_VER) && !defined(__clang__)

template <typename T> inline T exchange(T& field, T value)
{
    static_assert(isRingWord<T>(), "ring fields are 1, 4 or 8 bytes");
    if constexpr (sizeof(T) == 1)
        return static_cast<T>(
            _InterlockedExchange8(reinterpret_cast<volatile char*>(&field), static_cast<char>(value)));
    else if constexpr (sizeof(T) == 4)
        return static_cast<T>(
            _InterlockedExchange(reinterpret_cast<volatile long*>(&field), static_cast<long>(value)));
    else
        return static_cast<T>(_InterlockedExchange64(reinterpret_cast<volatile long long*>(&field),
                                                     static_cast<long long>(value)));
}

template <typename T> inline T read(const T& field)
{
    static_assert(isRingWord<T>(), "ring fields are 1, 4 or 8 bytes");
    // A compare-exchange of 0 with 0 never changes the field but reads it
    // whole, with a full barrier.
    T& writable = const_cast<T&>(field);
    if constexpr (sizeof(T) == 1)
        return static_cast<T>(
            _InterlockedCompareExchange8(reinterpret_cast<volatile char*>(&writable), 0, 0));
    else if constexpr (sizeof(T) == 4)
        return static_cast<T>(_InterlockedCompareExchange(reinterpret_cast<volatile long*>(&writable), 0, 0));
    else
        return static_cast<T>(
            _InterlockedCompareExchange64(reinterpret_cast<volatile long long*>(&writable), 0, 0));
}

template <typename T> inline T loadAcquire(const T& field)
{
    return read(field);
}

template <typename T> inline void storeRelease(T& field, T value)
{
    exchange(field, value);
}

template <typename T> inline T loadRelaxed(const T& field)
{
    return read(field);
}

template <typename T> inline void storeRelaxed(T& field, T value)
{
    exchange(field, value);
}

#else

template <typename T> inline T loadAcquire(const T& field)
{
    static_assert(isRingWord<T>(), "ring fields are 1, 4 or 8 bytes");
    return __atomic_load_n(&field, __ATOMIC_ACQUIRE);
}

template <typename T> inline void storeRelease(T& field, T value)
{
    static_assert(isRingWord<T>(), "ring fields are 1, 4 or 8 bytes");
    __atomic_store_n(&field, value, __ATOMIC_RELEASE);
}

template <typename T> inline T loadRelaxed(const T& field)
{
    static_assert(isRingWord<T>(), "ring fields are 1, 4 or 8 bytes");
    return __atomic_load_n(&field, __ATOMIC_RELAXED);
}

template <typename T> inline void storeRelaxed(T& field, T value)
{
    static_assert(isRingWord<T>(), "ring fields are 1, 4 or 8 bytes");
    __atomic_store_n(&field, value, __ATOMIC_RELAXED);
}

#endif

} // namespace atomics
} // namespace shot
