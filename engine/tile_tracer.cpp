#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/build_context.h"
#include "engine/corvex.h"
#include "engine/simd.h"
#include "engine/walker.h"

namespace {

Vec3 NormalOf(const RayRecord& r) {
    return {r.normal[0], r.normal[1], r.normal[2]};
}

// Moves the stacked nodes of `side` (a list linked through next, `last` its final node) back onto
// the stack as one block, `side` on top.
void PushBlock(Corvex::State*& stack, Corvex::State* side, Corvex::State* last) {
    if (side) {
        last->next = stack;
        stack = side;
    }
}

void Prepend(RayRecord*& list, RayRecord* r) {
    r->next = list;
    list = r;
}

// Adds a node's part to the normal of one ray and marks it near or far; true when near. A ray is
// near when its squared distance d2 from the centre is below `limit`; a far ray at d2 > 0 gets
// offset * weight * d2^-power, where the power 3 has a kernel of its own without exp and log.
inline bool OneContribution(const NormalColumns& rays, std::uint32_t k, const Vec3& c, double limit,
                            double weight, double power, bool sixth) {
    const double ox = rays.x[k] - c.x;
    const double oy = rays.y[k] - c.y;
    const double oz = rays.z[k] - c.z;
    const double d2 = ox * ox + oy * oy + oz * oz;
    const bool near = d2 < limit;
    rays.near[k] = near;
    if (!near && d2 > 0) {
        const double g = sixth ? weight / (d2 * d2 * d2) : weight * std::exp(-power * std::log(d2));
        rays.nx[k] += static_cast<float>(ox * g);
        rays.ny[k] += static_cast<float>(oy * g);
        rays.nz[k] += static_cast<float>(oz * g);
    }
    return near;
}

#if QV_HAVE_AVX2_KERNELS
// Adds offset * g, in floats, to the four normal components at n where the mask is set.
[[gnu::target("avx2")]] inline void AddPart(float* n, __m256d offset, __m256d g, __m128 mask) {
    const __m128 part = _mm_and_ps(_mm256_cvtpd_ps(_mm256_mul_pd(offset, g)), mask);
    _mm_storeu_ps(n, _mm_add_ps(_mm_loadu_ps(n), part));
}

// The kernel of power 3 four rays at a time, with the arithmetic of OneContribution in the same
// order, so the normals come out the same to the bit. Returns the count of near rays of the
// whole groups of four it did; `done` tells where it stopped.
[[gnu::target("avx2")]] std::uint32_t SixthContributionsAvx2(const NormalColumns& rays, std::uint32_t begin,
                                                             std::uint32_t end, const Vec3& c, double limit,
                                                             double weight, std::uint32_t& done) {
    // The near marks of four rays from the sign bits of their comparison.
    static constexpr std::uint32_t kMarks[16] = {
        0x00000000, 0x00000001, 0x00000100, 0x00000101, 0x00010000, 0x00010001, 0x00010100, 0x00010101,
        0x01000000, 0x01000001, 0x01000100, 0x01000101, 0x01010000, 0x01010001, 0x01010100, 0x01010101};
    const __m256d cx = _mm256_set1_pd(c.x);
    const __m256d cy = _mm256_set1_pd(c.y);
    const __m256d cz = _mm256_set1_pd(c.z);
    const __m256d lim = _mm256_set1_pd(limit);
    const __m256d w = _mm256_set1_pd(weight);
    const __m256d zero = _mm256_setzero_pd();
    const __m256i low = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    // The columns in locals: the vector stores may alias anything, the struct included.
    const double* const x = rays.x;
    const double* const y = rays.y;
    const double* const z = rays.z;
    float* const nx = rays.nx;
    float* const ny = rays.ny;
    float* const nz = rays.nz;
    std::uint8_t* const marks = rays.near;
    std::uint32_t nearCount = 0;
    std::uint32_t k = begin;
    for (; k + 4 <= end; k += 4) {
        const __m256d ox = _mm256_sub_pd(_mm256_loadu_pd(x + k), cx);
        const __m256d oy = _mm256_sub_pd(_mm256_loadu_pd(y + k), cy);
        const __m256d oz = _mm256_sub_pd(_mm256_loadu_pd(z + k), cz);
        const __m256d d2 =
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(ox, ox), _mm256_mul_pd(oy, oy)), _mm256_mul_pd(oz, oz));
        const __m256d near = _mm256_cmp_pd(d2, lim, _CMP_LT_OQ);
        const int bits = _mm256_movemask_pd(near);
        nearCount += static_cast<std::uint32_t>(__builtin_popcount(static_cast<unsigned>(bits)));
        std::memcpy(marks + k, &kMarks[bits], 4);
        const __m256d far = _mm256_andnot_pd(near, _mm256_cmp_pd(d2, zero, _CMP_GT_OQ));
        if (_mm256_testz_pd(far, far)) {
            continue;
        }
        // Lanes that take no part compute a value that the mask then drops.
        const __m256d g = _mm256_div_pd(w, _mm256_mul_pd(_mm256_mul_pd(d2, d2), d2));
        const __m128 mask = _mm256_castps256_ps128(
            _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(far), low)));
        AddPart(nx + k, ox, g, mask);
        AddPart(ny + k, oy, g, mask);
        AddPart(nz + k, oz, g, mask);
    }
    done = k;
    return nearCount;
}
#endif

// Adds a node's part to the normals of the far rays of [begin, end) and marks the near ones, whose
// count it returns.
std::uint32_t AddNodeContribution(const NormalColumns& rays, std::uint32_t begin, std::uint32_t end,
                                  const Vec3& c, double limit, double weight, double power) {
    const bool sixth = std::fabs(power - 3) < 1e-5;
    std::uint32_t nearCount = 0;
    std::uint32_t k = begin;
#if QV_HAVE_AVX2_KERNELS
    if (sixth && HasAvx2()) {
        nearCount = SixthContributionsAvx2(rays, begin, end, c, limit, weight, k);
    }
#endif
    for (; k < end; ++k) {
        nearCount += OneContribution(rays, k, c, limit, weight, power, sixth);
    }
    return nearCount;
}

// The first near ray of [i, j), or j. Eight marks at a time: near and far rays alternate with no
// pattern a branch predictor could learn.
inline std::uint32_t NextNear(const std::uint8_t* near, std::uint32_t i, std::uint32_t j) {
    for (; j - i >= 8; i += 8) {
        std::uint64_t marks;
        std::memcpy(&marks, near + i, 8);
        if (marks) {
            return i + static_cast<std::uint32_t>(std::countr_zero(marks)) / 8;
        }
    }
    while (i < j && !near[i]) {
        ++i;
    }
    return i;
}

// One past the last far ray of [i, j), or i.
inline std::uint32_t LastFarEnd(const std::uint8_t* near, std::uint32_t i, std::uint32_t j) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    for (; j - i >= 8; j -= 8) {
        std::uint64_t marks;
        std::memcpy(&marks, near + j - 8, 8);
        if (const std::uint64_t far = ~marks & kOnes) {
            return j - 8 + static_cast<std::uint32_t>(63 - std::countl_zero(far)) / 8 + 1;
        }
    }
    while (i < j && near[j - 1]) {
        --j;
    }
    return j;
}

// Moves the near rays of [begin, end) to its end and returns where they start.
std::uint32_t PartitionNear(const NormalColumns& rays, std::uint32_t begin, std::uint32_t end) {
    // The columns in locals: stores through them could otherwise change the struct for all the
    // compiler knows, and every swap would load each column's address again.
    double* const x = rays.x;
    double* const y = rays.y;
    double* const z = rays.z;
    float* const nx = rays.nx;
    float* const ny = rays.ny;
    float* const nz = rays.nz;
    std::uint32_t* const index = rays.index;
    const std::uint8_t* const near = rays.near;
    std::uint32_t i = begin;
    std::uint32_t j = end;
    for (;;) {
        i = NextNear(near, i, j);
        j = LastFarEnd(near, i, j);
        if (i >= j) {
            return i;
        }
        --j;
        std::swap(x[i], x[j]);
        std::swap(y[i], y[j]);
        std::swap(z[i], z[j]);
        std::swap(nx[i], nx[j]);
        std::swap(ny[i], ny[j]);
        std::swap(nz[i], nz[j]);
        std::swap(index[i], index[j]);
        ++i;
    }
}

// What the shadow walk tests every ray of a node against: the node's centre seen from the light
// and its squared distance from the light, its radius, and the width of a shadow cone above which
// the node counts as small.
struct ShadowTest {
    Vec3 delta;
    double distance2;
    double radius;
    double large;
};

struct ShadowPartition {
    ShadowRay* runs;
    ShadowRay* spare;
    std::uint32_t passEnd;
    std::uint32_t inside;
};

// The node's test of one shadow ray: `inside` when the ray needs the node's children, `blocked`
// when the node, small against the ray's cone, lies between the hit point and the light.
inline void TestShadowRay(const ShadowTest& n, const ShadowRay& r, bool& inside, bool& blocked) {
    const double d = r.distance;
    const double t = r.fromLight.Dot(n.delta) / d;
    // Where the shadow ray passes the node, and the cone's width there: it narrows to a point at
    // the light.
    const double o = r.cone;
    const double w = o * t / d;
    inside = blocked = false;
    if (n.large >= w) {
        const double q = (w + n.radius) * (w + n.radius) + t * t - n.distance2;
        if (q >= 0) {
            const double sq = std::sqrt(q);
            inside = t - sq <= d && t + sq >= 0;
        }
    } else {
        const double q = w * w + t * t - n.distance2;
        if (q >= 0) {
            const double far = t + std::sqrt(q);
            blocked = far + o <= d && far >= 0;
        }
    }
}

// Rays that pass the node stay at the front of the running run, those that need its children
// gather in `spare`, and blocked rays leave the walk. Both places are written and only the right
// one moves on, as the outcome follows no pattern a branch predictor could learn.
inline void PlaceShadowRay(ShadowPartition& p, std::uint32_t k, bool inside, bool blocked) {
    p.spare[p.inside] = p.runs[k];
    p.runs[p.passEnd] = p.runs[k];
    p.inside += inside;
    p.passEnd += !inside && !blocked;
}

#if QV_HAVE_AVX2_KERNELS
// TestShadowRay and PlaceShadowRay on four rays at a time, with TestShadowRay's arithmetic in the
// same order so that every outcome is the same to the bit; returns where it stopped.
[[gnu::target("avx2")]] std::uint32_t TestShadowRaysAvx2(const ShadowTest& n, ShadowPartition& p,
                                                         std::uint32_t begin, std::uint32_t end) {
    const __m256d dx = _mm256_set1_pd(n.delta.x);
    const __m256d dy = _mm256_set1_pd(n.delta.y);
    const __m256d dz = _mm256_set1_pd(n.delta.z);
    const __m256d distance2 = _mm256_set1_pd(n.distance2);
    const __m256d radius = _mm256_set1_pd(n.radius);
    const __m256d large = _mm256_set1_pd(n.large);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d allSet = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    std::uint32_t k = begin;
    for (; k + 4 <= end; k += 4) {
        const ShadowRay* const r = p.runs + k;
#define QV_LANES(field) _mm256_setr_pd(r[0].field, r[1].field, r[2].field, r[3].field)
        const __m256d d = QV_LANES(distance);
        const __m256d o = QV_LANES(cone);
        const __m256d t = _mm256_div_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(QV_LANES(fromLight.x), dx),
                                                                    _mm256_mul_pd(QV_LANES(fromLight.y), dy)),
                                                      _mm256_mul_pd(QV_LANES(fromLight.z), dz)),
                                        d);
#undef QV_LANES
        const __m256d w = _mm256_div_pd(_mm256_mul_pd(o, t), d);
        const __m256d isLarge = _mm256_cmp_pd(large, w, _CMP_GE_OQ);
        const __m256d wr = _mm256_add_pd(w, radius);
        const __m256d q =
            _mm256_sub_pd(_mm256_add_pd(_mm256_blendv_pd(_mm256_mul_pd(w, w), _mm256_mul_pd(wr, wr), isLarge),
                                        _mm256_mul_pd(t, t)),
                          distance2);
        const __m256d hasRoot = _mm256_cmp_pd(q, zero, _CMP_GE_OQ);
        // A large node whose nearest point to the ray lies between the light and the hit point
        // needs no square root to tell that the ray meets its sphere.
        const __m256d needsRoot = _mm256_and_pd(
            hasRoot,
            _mm256_or_pd(_mm256_xor_pd(isLarge, allSet),
                         _mm256_or_pd(_mm256_cmp_pd(t, zero, _CMP_LT_OQ), _mm256_cmp_pd(t, d, _CMP_GT_OQ))));
        int insideBits = _mm256_movemask_pd(_mm256_and_pd(isLarge, hasRoot));
        int blockedBits = 0;
        if (!_mm256_testz_pd(needsRoot, needsRoot)) {
            // Lanes without a root take the square root of a negative number; the masks drop them.
            const __m256d sq = _mm256_sqrt_pd(q);
            const __m256d far = _mm256_add_pd(t, sq);
            const __m256d inside =
                _mm256_and_pd(_mm256_and_pd(isLarge, hasRoot),
                              _mm256_and_pd(_mm256_cmp_pd(_mm256_sub_pd(t, sq), d, _CMP_LE_OQ),
                                            _mm256_cmp_pd(far, zero, _CMP_GE_OQ)));
            const __m256d blocked = _mm256_andnot_pd(
                isLarge,
                _mm256_and_pd(hasRoot, _mm256_and_pd(_mm256_cmp_pd(_mm256_add_pd(far, o), d, _CMP_LE_OQ),
                                                     _mm256_cmp_pd(far, zero, _CMP_GE_OQ))));
            insideBits = _mm256_movemask_pd(inside);
            blockedBits = _mm256_movemask_pd(blocked);
        }
        for (std::uint32_t j = 0; j < 4; ++j) {
            PlaceShadowRay(p, k + j, insideBits >> j & 1, blockedBits >> j & 1);
        }
    }
    return k;
}
#endif

} // namespace

int Corvex::Traversals() const {
    int traversals = 1 + (section ? 0 : 1);
    for (const LightRecord& light : lights) {
        traversals += light.shadows > 0 ? 1 : 0;
    }
    return traversals;
}

void Corvex::CastPrimaryRays(Walker& w) const {
    const std::int32_t halfWidth = static_cast<std::int32_t>(sampleWidth / 2);
    const std::int32_t halfHeight = static_cast<std::int32_t>(sampleHeight / 2);
    const Vec3 planeCentre = position + forward * focalDistance;
    const Vec3 eye = w.eye;
    // Every eye looks through the same image plane, so a stereo pair converges at the focal
    // distance. Here and below rows are outer and columns inner, so that ray lists follow the ray
    // array's memory order.
    for (std::int32_t y = w.tileY0; y < w.tileY1 && !stop; ++y) {
        const Vec3 row = planeCentre + up * ((y - halfHeight) * pixelSize);
        for (std::int32_t x = w.tileX0; x < w.tileX1; ++x) {
            RayRecord& r = w.RayAt(x, y);
            if (!(r.flags & RayRecord::Active)) {
                continue;
            }
            Vec3 g = row + right * ((x - halfWidth) * pixelSize) - eye;
            const double length = std::sqrt(g.Length2());
            r.weight = 1;
            r.origin = eye;
            r.dir = length >= 1e-15 ? g * (1 / length) : g;
            r.hit = 0;
            r.travelled = 0;
            r.footprint = static_cast<float>(pixelSize / length * antialiasing);
        }
    }
}

bool Corvex::IntersectPass(Walker& w) const {
    RayRecord*& rayList = w.rayList;
    rayList = nullptr;
    for (std::int32_t y = w.tileY1 - 1; y >= w.tileY0; --y) {
        for (std::int32_t x = w.tileX1 - 1; x >= w.tileX0; --x) {
            RayRecord& r = w.RayAt(x, y);
            if (r.flags & RayRecord::Active) {
                r.normal[0] = r.normal[1] = r.normal[2] = 0;
                r.hitMaterial = nullptr;
                r.hit = std::numeric_limits<double>::infinity();
                Prepend(rayList, &r);
            }
        }
    }
    if (!rayList) {
        // Every ray of the tile has left the scene: the walk would find nothing. Its share of the
        // progress is what the empty walk would have reported.
        w.AddProgress(1);
        w.FlushProgress();
        return !stop;
    }
    if (!IntersectRays(w)) {
        return false;
    }

    BuildContext* const ctx = context;
    const std::uint32_t a = static_cast<std::uint32_t>(antialiasing);
    for (std::int32_t y = w.tileY0; y < w.tileY1; ++y) {
        if (stop) {
            return false;
        }
        for (std::int32_t x = w.tileX0; x < w.tileX1; ++x) {
            RayRecord& r = w.RayAt(x, y);
            if (!(r.flags & RayRecord::Active)) {
                continue;
            }
            if (!r.hitMaterial) {
                r.flags &= ~RayRecord::Active;
                if (w.pass > 0 && reflectBackground) {
                    for (int k = 0; k < 3; ++k) {
                        r.colour[k] += static_cast<float>(background[k] * r.weight);
                    }
                }
                continue;
            }
            r.origin += r.dir * r.hit;
            r.travelled += r.hit;
            if (w.pass == 0 && ctx && ctx->depth) {
                float& depth = ctx->depth[std::uint64_t(y) / a * ctx->width + std::uint64_t(x) / a];
                depth = std::min(depth, static_cast<float>(r.hit * (r.footprint * coneFactor + 1)));
            }
        }
    }
    return !stop;
}

bool Corvex::NormalsPass(Walker& w) const {
    RayRecord* active = nullptr;
    for (std::int32_t y = w.tileY1 - 1; y >= w.tileY0; --y) {
        for (std::int32_t x = w.tileX1 - 1; x >= w.tileX0; --x) {
            RayRecord& r = w.RayAt(x, y);
            if (r.flags & RayRecord::Active) {
                Prepend(active, &r);
            }
        }
    }
    w.rayList = active;
    SmoothNormals(w);
    return !stop;
}

bool Corvex::ShadePass(Walker& w, std::int32_t shadeX1) const {
    RayRecord*& rayList = w.rayList;
    if (section) {
        // The cut face's normals need no walk, so shading takes them here.
        rayList = nullptr;
        for (std::int32_t y = w.tileY1 - 1; y >= w.tileY0; --y) {
            for (std::int32_t x = w.tileX1 - 1; x >= w.tileX0; --x) {
                RayRecord& r = w.RayAt(x, y);
                if (r.flags & RayRecord::Active) {
                    Prepend(rayList, &r);
                }
            }
        }
        SmoothNormals(w);
    }
    for (std::int32_t y = w.tileY0; y < w.tileY1; ++y) {
        for (std::int32_t x = w.tileX0; x < w.tileX1; ++x) {
            RayRecord& r = w.RayAt(x, y);
            if (!(r.flags & RayRecord::Active)) {
                continue;
            }
            const float length =
                std::sqrt(r.normal[0] * r.normal[0] + r.normal[1] * r.normal[1] + r.normal[2] * r.normal[2]);
            if (length >= 1e-15f) {
                r.normal[0] /= length;
                r.normal[1] /= length;
                r.normal[2] /= length;
            }
            if (x >= shadeX1) {
                continue;
            }
            const MaterialRecord& m = *r.hitMaterial;
            for (int k = 0; k < 3; ++k) {
                r.colour[k] += static_cast<float>(m.ambient[k] * ambient[k] * r.weight);
            }
            r.colour[3] = 1;
        }
    }

    for (std::size_t index = 0; index < lights.size(); ++index) {
        const LightRecord& light = lights[index];
        const Vec3 p = light.position;
        rayList = nullptr;
        for (std::int32_t y = w.tileY1 - 1; y >= w.tileY0; --y) {
            for (std::int32_t x = std::min(shadeX1, w.tileX1) - 1; x >= w.tileX0; --x) {
                RayRecord& r = w.RayAt(x, y);
                if (!(r.flags & RayRecord::Active)) {
                    continue;
                }
                const Vec3 fromLight = r.origin - p;
                if (NormalOf(r).Dot(fromLight) < 0) {
                    r.hit = std::sqrt(fromLight.Length2());
                    Prepend(rayList, &r);
                }
            }
        }
        if (light.shadows > 0 && !TraceShadows(w, index)) {
            return false;
        }
        for (RayRecord* r = rayList; r; r = r->next) {
            const MaterialRecord& m = *r->hitMaterial;
            const double d = r->hit;
            const Vec3 l = (r->origin - p) * (1 / d);
            double strength =
                r->weight / ((light.attenuation[0] * d + light.attenuation[1]) * d + light.attenuation[2]);
            if (light.kind == LightRecord::Spot) {
                const double c = l.Dot(light.direction);
                if (c <= light.spotOuter) {
                    strength = 0;
                } else {
                    strength *= std::pow(c, light.beam);
                    if (c < light.spotInner) {
                        strength *= (c - light.spotOuter) / (light.spotInner - light.spotOuter);
                    }
                }
            }
            const Vec3 n = NormalOf(*r);
            const double diffuse = -n.Dot(l) * strength;
            const Vec3 mirrored = r->dir - n * (2 * n.Dot(r->dir));
            const double s = -mirrored.Dot(l);
            const double specular = s > 0 ? std::pow(s, m.shininess) * strength : 0;
            for (int k = 0; k < 3; ++k) {
                r->colour[k] += static_cast<float>(diffuse * light.diffuse[k] * m.diffuse[k] +
                                                   specular * light.specular[k] * m.specular[k]);
            }
        }
    }

    for (std::int32_t y = w.tileY0; y < w.tileY1; ++y) {
        for (std::int32_t x = w.tileX0; x < w.tileX1; ++x) {
            RayRecord& r = w.RayAt(x, y);
            if (!(r.flags & RayRecord::Active)) {
                continue;
            }
            const Vec3 n = NormalOf(r);
            r.weight = static_cast<float>(r.weight * r.hitMaterial->reflection);
            r.dir = r.dir - n * (2 * n.Dot(r.dir));
            // Start a little off the surface so the reflected ray does not hit it again at once.
            r.origin += r.dir * (r.footprint * r.travelled * coneFactor);
        }
    }
    return !stop;
}

bool Corvex::SmoothNormals(Walker& w) const {
    RayRecord* const rayList = w.rayList;
    if (section) {
        // A cut face looks towards the camera's side of the plane.
        const double side = sectionNormal.Dot(position) - sectionOffset;
        const Vec3 n = side > 0 ? sectionNormal : sectionNormal * -1;
        for (RayRecord* r = rayList; r; r = r->next) {
            r->normal[0] = static_cast<float>(n.x);
            r->normal[1] = static_cast<float>(n.y);
            r->normal[2] = static_cast<float>(n.z);
        }
        return true;
    }
    const double k2 = std::max(smoothingRadius * smoothingRadius, 1.0);
    if (!Reset(w)) {
        return false;
    }
    State*& stack = w.stack;
    // Nodes smaller than this are never refined for near rays, as in the other walks: a hit point
    // that lies exactly on a node's centre at every level (a fixed point of a map) would otherwise
    // keep its node near until the radius underflows, and a point's children are that point again.
    const double smallest2 =
        kSmallestRelativeRadius * kSmallestRelativeRadius * std::max(stack->radius2, 0.0);
    const NormalColumns rays = w.walk.GatherColumns(rayList);
    RayRecord* const* const source = w.walk.Gathered();
    const std::uint32_t count = rays.count;
    for (std::uint32_t i = 0; i < count; ++i) {
        const RayRecord& r = *source[i];
        rays.x[i] = r.origin.x;
        rays.y[i] = r.origin.y;
        rays.z[i] = r.origin.z;
        rays.nx[i] = r.normal[0];
        rays.ny[i] = r.normal[1];
        rays.nz[i] = r.normal[2];
        rays.index[i] = i;
    }
    const auto finish = [&](bool result) {
        w.FlushProgress();
        for (std::uint32_t k = 0; k < count; ++k) {
            RayRecord& r = *source[rays.index[k]];
            r.normal[0] = rays.nx[k];
            r.normal[1] = rays.ny[k];
            r.normal[2] = rays.nz[k];
        }
        return result;
    };

    // The running list is [begin, count); the rays waiting at the nodes below lie under it. The
    // order of rays within a list does not change any normal, as every ray adds up its own; the
    // near cluster's mean and spread are summed in memory order.
    std::uint32_t begin = 0;
    const MaterialRecord* const defaultMaterial = &materials.front();
    while (stack && !stop) {
        State* const node = stack;
        const std::uint32_t waiting = node->rays == RayWalk::kNoRays ? begin : std::uint32_t(node->rays);
        node->rays = RayWalk::kNoRays;
        const double weight = node->weight;
        const double power = (node->material ? node->material : defaultMaterial)->power;
        const std::uint32_t nearCount =
            AddNodeContribution(rays, begin, count, node->centre, k2 * node->radius2, weight, power);
        if (!nearCount) {
            // Every ray got its part: the running list goes on to the next node with the waiting rays.
            w.AddProgress(weight);
            begin = waiting;
            w.PopState();
            continue;
        }

        // The far rays wait below for the rest of the stack, the near ones go on as the running list.
        const std::uint32_t nearBegin = PartitionNear(rays, begin, count);
        Vec3 sum;
        double sum2 = 0;
        for (std::uint32_t k = nearBegin; k < count; ++k) {
            const Vec3 h{rays.x[k], rays.y[k], rays.z[k]};
            sum += h;
            sum2 += h.Length2();
        }

        State* const below = node->next;
        if (node->radius2 < smallest2 || !ShareWeights(w) || stack == below) {
            // Nothing finer can be had here: the near rays go on without this node's part.
            while (stack != below && w.PopState()) {
            }
            w.AddProgress(weight);
            begin = waiting;
            continue;
        }
        if (stop) {
            break;
        }

        // Refine at once every new node that lies within reach of the whole cluster of near rays: it
        // would be refined anyway, and skipping the ray loop for it saves a pass over the cluster.
        const Vec3 mean = sum * (1.0 / nearCount);
        const double spread = std::max(0.0, 4 * (sum2 / nearCount - mean.Length2()));
        State* side = nullptr;
        State* sideLast = nullptr;
        while (stack != below && !stop) {
            State* const child = stack;
            const double m2 = (child->centre - mean).Length2();
            if (m2 + spread + 2 * std::sqrt(m2 * spread) > k2 * child->radius2 ||
                child->radius2 < smallest2) {
                stack = child->next;
                child->next = side;
                side = child;
                sideLast = sideLast ? sideLast : child;
                continue;
            }
            if (!ShareWeights(w)) {
                PushBlock(stack, side, sideLast);
                return finish(false);
            }
        }
        PushBlock(stack, side, sideLast);
        if (stop) {
            break;
        }
        if (!side) {
            begin = waiting;
            continue;
        }
        for (State* n = stack; n != below; n = n->next) {
            n->rays = RayWalk::kNoRays;
        }
        sideLast->rays = static_cast<std::int32_t>(waiting);
        begin = nearBegin;
    }
    return finish(!stop && !stack);
}

bool Corvex::TraceShadows(Walker& w, std::size_t light) const {
    const Vec3 p = lights[light].position;
    RayRecord*& rayList = w.rayList;
    if (!Reset(w)) {
        rayList = nullptr;
        return !stop;
    }
    State*& stack = w.stack;
    const double smallest = kSmallestRelativeRadius * std::sqrt(std::max(stack->radius2, 0.0));
    const auto [source, runs, spare, count] = w.walk.Gather<ShadowRay>(rayList);
    for (std::uint32_t i = 0; i < count; ++i) {
        const RayRecord& r = *source[i];
        runs[i] = {r.origin - p, r.hit, r.footprint * r.travelled * shadowCone, i};
    }

    // The running list is runs[begin, end); the rays waiting at the nodes below lie under it.
    std::uint32_t begin = 0;
    std::uint32_t end = count;
    while (stack && !stop) {
        State* const node = stack;
        const std::uint32_t waiting = node->rays == RayWalk::kNoRays ? begin : std::uint32_t(node->rays);
        node->rays = RayWalk::kNoRays;
        const Vec3 c = node->centre;
        const double radius = std::sqrt(std::max(node->radius2, 0.0));
        const Vec3 delta = c - p;
        const double dd2 = delta.Length2();
        const double weight = node->weight;

        const ShadowTest test{delta, dd2, radius, radius * shadowRatio};
        ShadowPartition part{runs, spare, begin, 0};
        std::uint32_t k = begin;
#if QV_HAVE_AVX2_KERNELS
        if (HasAvx2()) {
            k = TestShadowRaysAvx2(test, part, begin, end);
        }
#endif
        for (; k < end; ++k) {
            bool inside = false;
            bool blocked = false;
            TestShadowRay(test, runs[k], inside, blocked);
            PlaceShadowRay(part, k, inside, blocked);
        }
        std::uint32_t passEnd = part.passEnd;
        std::uint32_t inside = part.inside;
        if (inside && radius < smallest) {
            // Too small to refine: it blocks none of the rays that needed it.
            PassInside(runs, spare, passEnd, inside);
        }

        if (!inside) {
            w.AddProgress(weight);
            begin = waiting;
            end = passEnd;
            w.PopState();
            continue;
        }

        State* const below = node->next;
        if (!Expand(w, 1) || stack == below) {
            while (stack != below && w.PopState()) {
            }
            w.AddProgress(weight);
            begin = waiting;
            end = passEnd;
            continue;
        }
        if (stop) {
            break;
        }

        // A node that holds the light gives no sound answer to the tests above: refine it until the
        // light lies outside every node.
        State* side = nullptr;
        State* sideLast = nullptr;
        while (stack != below && !stop) {
            State* const child = stack;
            if ((child->centre - p).Length2() > child->radius2 || child->radius2 < smallest * smallest) {
                stack = child->next;
                child->next = side;
                side = child;
                sideLast = sideLast ? sideLast : child;
                continue;
            }
            if (!Expand(w, 1)) {
                PushBlock(stack, side, sideLast);
                rayList = nullptr;
                return true;
            }
        }
        PushBlock(stack, side, sideLast);
        if (stop) {
            break;
        }
        if (!side) {
            w.AddProgress(weight);
            begin = waiting;
            end = passEnd;
            continue;
        }
        std::copy(spare, spare + inside, runs + passEnd);
        end = passEnd + inside;

        w.sortReference = p;
        State head;
        head.next = stack;
        SortFrontToBack(w, below, &head);
        stack = head.next;
        double total = 0;
        for (State* n = stack; n != below; n = n->next) {
            total += std::max(n->radius2, 0.0);
        }
        State* deepest = stack;
        std::int32_t children = 0;
        for (State* n = stack; n != below; n = n->next) {
            ++children;
        }
        for (State* n = stack; n != below; n = n->next) {
            n->rays = RayWalk::kNoRays;
            n->weight = total > 0 ? weight * std::max(n->radius2, 0.0) / total : weight / children;
            deepest = n;
        }
        deepest->rays = static_cast<std::int32_t>(waiting);
        begin = passEnd;
    }
    w.FlushProgress();
    if (stop) {
        return false;
    }
    // The rays left are those the light reaches.
    RayRecord* lit = nullptr;
    for (std::uint32_t k = end; k-- > begin;) {
        RayRecord* const r = source[runs[k].index];
        r->next = lit;
        lit = r;
    }
    rayList = lit;
    return true;
}
