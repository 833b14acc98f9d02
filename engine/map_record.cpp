/*
 * Gives each map type its parameter count, fills in the parameters that short forms leave out, and
 * compares records on those parameters only.
 */
#include "engine/map_record.h"

int MapRecord::FullCount(MapType type) {
    static const int counts[] = {0, 3, 3, 6, 4, 4, 3, 9, 6, 6, 1, 0, 4};
    const auto code = static_cast<std::int32_t>(type);
    return code >= 0 && code <= static_cast<std::int32_t>(MapType::Bound) ? counts[code] : 0;
}

// One scale factor serves all three axes and a factor of 1 becomes the identity, a lone rotate
// angle turns about the z axis, two translate components get z 0, and a bare inverse is the unit
// sphere at the origin; any other count must equal FullCount.
bool MapRecord::Normalize(MapRecord& r, int count) {
    if (r.type == MapType::Scale && count == 1) {
        if (r.p[0] == 1) {
            r.type = MapType::Identity;
        } else {
            r.p[1] = r.p[2] = r.p[0];
        }
        return true;
    }
    if (r.type == MapType::Rotate && count <= 4) {
        if (count == 1) {
            r.p[3] = r.p[0];
            r.p[0] = r.p[1] = 0;
            r.p[2] = 1;
        } else if (count != 4) {
            return false;
        }
        r.p[4] = r.p[5] = 1;
        return true;
    }
    if (r.type == MapType::Translate && count == 2) {
        r.p[2] = 0;
        return true;
    }
    if (r.type == MapType::Inverse && count == 0) {
        r.p[0] = r.p[1] = r.p[2] = 0;
        r.p[3] = 1;
        return true;
    }
    return count == FullCount(r.type);
}

bool MapRecord::Equals(const MapRecord& a, const MapRecord& b) {
    if (a.type != b.type) {
        return false;
    }
    for (int i = 0, n = FullCount(a.type); i < n; ++i) {
        if (a.p[i] != b.p[i]) {
            return false;
        }
    }
    return true;
}
