#ifndef QV_ENGINE_VEC3_H
#define QV_ENGINE_VEC3_H

// A point or direction of the scene: three doubles x, y, z.
struct Vec3 {
    double x = 0;
    double y = 0;
    double z = 0;

    // Divides by the length and returns true, unless the vector is shorter than 1e-15: then it is
    // left as it is and the result is false. Every normalisation of the engine uses this one test,
    // so "too short" means the same for the camera, the section plane, the maps and the lights.
    bool Normalize();

    double Dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    double Length2() const { return Dot(*this); }
    Vec3 Cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(double k) const { return {x * k, y * k, z * k}; }
    Vec3& operator+=(const Vec3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

#endif
