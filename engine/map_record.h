#ifndef QV_ENGINE_MAP_RECORD_H
#define QV_ENGINE_MAP_RECORD_H

#include <cstdint>

// Map codes shared by the script and the engine; the numbers are stored in map records.
enum class MapType : std::int32_t {
    Identity = 0,
    Scale = 1,
    Translate = 2,
    Rotate = 3,
    Stretch = 4,
    Inverse = 5,
    Reflect = 6,
    Matrix = 7,
    Affine2d = 8,
    RotateV = 9,
    Weight = 10,
    Empty = 11,
    Bound = 12,
};

// One map as the script wrote it. The engine's map table keeps each distinct record once and
// edges refer to it by index.
struct MapRecord {
    MapType type = MapType::Identity;
    std::int32_t argumentCount = 0; // as written; the engine never reads it
    double p[10] = {};

    // Number of parameters that carry meaning for a type: the most arguments it accepts.
    static int FullCount(MapType type);
    // Completes a record read with `count` arguments; false when the type does not take that count.
    static bool Normalize(MapRecord& r, int count);
    // Equal type and equal meaningful parameters; argument counts are not compared.
    static bool Equals(const MapRecord& a, const MapRecord& b);
};

#endif
