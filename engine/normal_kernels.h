#ifndef QV_ENGINE_NORMAL_KERNELS_H
#define QV_ENGINE_NORMAL_KERNELS_H

#include <cstdint>

#include "engine/ray_walk.h"
#include "engine/vec3.h"

// The inner loops of the smoothing walk, shared by the walk on one thread and the walk that
// threads share, which must add the very same parts.

// Adds a node's part to the normals of the far rays of [begin, end) and marks the near ones, whose
// count it returns.
std::uint32_t AddNodeContribution(const NormalColumns& rays, std::uint32_t begin, std::uint32_t end,
                                  const Vec3& c, double limit, double weight, double power);

// Moves the near rays of [begin, end) to its end and returns where they start.
std::uint32_t PartitionNear(const NormalColumns& rays, std::uint32_t begin, std::uint32_t end);

#endif
