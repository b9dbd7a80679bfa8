#include "bench/baseline/PlainFastLZ.h"

#include <cstring>

namespace plain_fastlz
{

long decompress(const uint8_t* input, size_t length, uint8_t* output, size_t capacity)
{
    if (input == nullptr || length == 0 || (input[0] >> 5) > 1)
        return -1;
    const int level = (input[0] >> 5) + 1;
    const uint8_t* ip = input;
    const uint8_t* const end = input + length;
    size_t produced = 0;
    unsigned control = *ip++ & 31u;
    for (;;)
    {
        if (control < 32)
        {
            const size_t run = control + 1;
            if (size_t(end - ip) < run || capacity - produced < run)
                return -1;
            std::memcpy(output + produced, ip, run);
            ip += run;
            produced += run;
        }
        else
        {
            size_t matchLength = (control >> 5) + 2;
            size_t distance = size_t(control & 31u) << 8;
            if (matchLength == 9)
            {
                uint8_t extra;
                do
                {
                    if (ip >= end)
                        return -1;
                    extra = *ip++;
                    matchLength += extra;
                    if (matchLength > capacity)
                        return -1;
                } while (level == 2 && extra == 255);
            }
            if (ip >= end)
                return -1;
            distance += *ip++;
            if (level == 2 && distance == 31 * 256 + 255)
            {
                if (end - ip < 2)
                    return -1;
                distance = (size_t(ip[0]) << 8 | ip[1]) + 8191;
                ip += 2;
            }
            distance += 1;
            if (distance > produced || capacity - produced < matchLength)
                return -1;
            uint8_t* op = output + produced;
            const uint8_t* ref = op - distance;
            for (size_t i = 0; i < matchLength; ++i)
                op[i] = ref[i];
            produced += matchLength;
        }
        if (ip >= end)
            break;
        control = *ip++;
    }
    return static_cast<long>(produced);
}

} // namespace plain_fastlz
