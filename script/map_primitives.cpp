// The actions of the map-primitive rule of the grammar (fractal.g): a map keyword with its
// arguments, or a bare number, becomes a map record in the engine's table.
#include "script/FractalParser.hpp"

#include "script/script_values.h"

namespace {

// The engine family that a map can only be rendered by: 0 affine, 1 Moebius, -1 either.
std::int32_t FamilyHint(MapType type, int count) {
    switch (type) {
    case MapType::Scale:
        return count == 3 ? 0 : -1;
    case MapType::Rotate:
        return count == 6 ? 0 : -1;
    case MapType::Matrix:
    case MapType::Affine2d:
        return 0;
    case MapType::Stretch:
    case MapType::Inverse:
        return 1;
    default:
        return -1;
    }
}

} // namespace

// Identity for every token that is no map keyword.
MapType FractalParser::mapTypeOf(int token) {
    switch (token) {
    case LITERAL_scale:
        return MapType::Scale;
    case LITERAL_translate:
        return MapType::Translate;
    case LITERAL_rotate:
        return MapType::Rotate;
    case LITERAL_stretch:
        return MapType::Stretch;
    case LITERAL_inverse:
        return MapType::Inverse;
    case LITERAL_reflect:
        return MapType::Reflect;
    case LITERAL_matrix:
        return MapType::Matrix;
    case LITERAL_affine2d:
        return MapType::Affine2d;
    case LITERAL_rotate_v:
        return MapType::RotateV;
    case LITERAL_weight:
        return MapType::Weight;
    case LITERAL_empty:
        return MapType::Empty;
    case LITERAL_bound:
        return MapType::Bound;
    default:
        return MapType::Identity;
    }
}

std::int32_t FractalParser::numberMap(const std::string& text) {
    const double x = ParseNumber(text);
    MapRecord scaling;
    if (x != 1) {
        scaling.type = MapType::Scale;
        scaling.p[0] = scaling.p[1] = scaling.p[2] = x;
    }
    return graph().InternMap(scaling);
}

// The count is tested in every mode, so a malformed map fails also where nothing runs.
std::int32_t FractalParser::finishMap(MapRecord& r, int count) {
    const MapType written = r.type;
    r.argumentCount = count;
    if (!MapRecord::Normalize(r, count))
        semanticError("wrong number of arguments in map", mapToken);
    if (detectMode || !executing())
        return FamilyHint(written, count);
    return graph().InternMap(r);
}
