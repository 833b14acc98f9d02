#ifndef QV_ENGINE_LIGHT_RECORD_H
#define QV_ENGINE_LIGHT_RECORD_H

#include <cstdint>

#include "engine/vec3.h"

// One light. The light statement fills it; the camera setup converts it in place to scene
// coordinates before the render reads it.
struct LightRecord {
    enum Kind : std::int32_t { Point = 0, Spot = 1, Directional = 2 };

    double diffuse[3] = {0, 0, 0};
    double specular[3] = {0, 0, 0};
    Vec3 position;
    Vec3 direction; // spot axis, or direction of travel of a directional light
    // Intensity is divided by (k2 d + k1) d + k0 at distance d; stored as k2, k1, k0.
    double attenuation[3] = {1, 0, 0};
    double spotInner = 0.9999984769132877; // cos 0.1 degrees
    double spotOuter = 0.9999862922474267; // cos 0.3 degrees
    double beam = 10;
    double shadows = 1;         // shadows are traced when above 0
    unsigned char attached = 1; // 1: scene coordinates, 0: camera coordinates
    std::int32_t kind = Point;
};

#endif
