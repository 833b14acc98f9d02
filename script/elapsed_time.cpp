/*
 * Writes a duration given in 100-nanosecond units as the two largest units, starting from the
 * first non-zero one, and writes milliseconds even when every unit is zero.
 */
#include "script/elapsed_time.h"

#include <cstdio>

std::string FormatElapsedTime(std::uint64_t n) {
    struct Unit {
        std::uint64_t value;
        const char* name;
    };
    const Unit units[] = {
        {n / 864000000000, "day"},  {n / 36000000000 % 24, "h"}, {n / 600000000 % 60, "min"},
        {n / 10000000 % 60, "sec"}, {n / 10000 % 1000, "ms"},
    };
    std::string text;
    int written = 0;
    for (const Unit& unit : units) {
        const bool last = &unit == &units[4];
        if (written == 0 && unit.value == 0 && !last)
            continue;
        char part[48];
        std::snprintf(part, sizeof part, " %llu %s", static_cast<unsigned long long>(unit.value), unit.name);
        text += part;
        if (&unit == &units[0] && unit.value > 1)
            text += 's';
        if (++written == 2)
            break;
    }
    // Each part was written with a leading space, so 610000000 units gives " 1 min 1 sec" before
    // the first character is cut here.
    return text.substr(1);
}
