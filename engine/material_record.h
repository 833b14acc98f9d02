#ifndef QV_ENGINE_MATERIAL_RECORD_H
#define QV_ENGINE_MATERIAL_RECORD_H

// One surface material. The defaults are those of the engine's default material.
struct MaterialRecord {
    double diffuse[3] = {1.7, 1.7, 1.7};
    double specular[3] = {0.4, 0.4, 0.4};
    double ambient[3] = {1.0, 1.0, 1.0};
    double reflection = 1.0; // factor on a ray's weight at each reflection
    double shininess = 5.0;  // Phong exponent
    double power = 3.0;      // exponent of the smoothed-normal potential; 3 selects the 1/d^6 kernel
};

#endif
