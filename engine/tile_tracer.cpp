#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/build_context.h"
#include "engine/corvex.h"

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

// Calls f on the records of a run in the order of its list: first to last when `ascending`, else
// last to first.
template <class Record, class F> void ForEachInListOrder(Record* first, Record* last, bool ascending, F& f) {
    if (ascending) {
        for (Record* p = first; p != last; ++p) {
            f(*p);
        }
    } else {
        for (Record* p = last; p != first;) {
            f(*--p);
        }
    }
}

} // namespace

bool Corvex::TraceTile() {
    const std::int32_t tw = tileX1 - tileX0;
    const std::int32_t halfWidth = static_cast<std::int32_t>(sampleWidth / 2);
    const std::int32_t halfHeight = static_cast<std::int32_t>(sampleHeight / 2);
    const Vec3 planeCentre = position + forward * focalDistance;
    const auto rayAt = [&](std::int32_t x, std::int32_t y) -> RayRecord& {
        return rays[(x - tileX0) + static_cast<std::int64_t>(y - tileY0) * tw];
    };

    // Every eye looks through the same image plane, so a stereo pair converges at the focal
    // distance. Here and below rows are outer and columns inner, so that ray lists follow the ray
    // array's memory order.
    for (std::int32_t y = tileY0; y < tileY1; ++y) {
        if (stop) {
            return false;
        }
        const Vec3 row = planeCentre + up * ((y - halfHeight) * pixelSize);
        for (std::int32_t x = tileX0; x < tileX1; ++x) {
            RayRecord& r = rayAt(x, y);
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

    std::int32_t traversals = 1 + (section ? 0 : 1);
    for (const LightRecord& light : lights) {
        traversals += light.shadows > 0 ? 1 : 0;
    }
    // The walks report node weights times tileShare: each gets an equal part of the tile's share.
    tileShare /= static_cast<double>(std::max(tracingDepth, 1)) * traversals;

    BuildContext* const ctx = context;
    const std::uint32_t a = static_cast<std::uint32_t>(antialiasing);

    for (pass = 0; pass < tracingDepth; ++pass) {
        if (stop) {
            return false;
        }

        rayList = nullptr;
        for (std::int32_t y = tileY1 - 1; y >= tileY0; --y) {
            for (std::int32_t x = tileX1 - 1; x >= tileX0; --x) {
                RayRecord& r = rayAt(x, y);
                if (r.flags & RayRecord::Active) {
                    r.normal[0] = r.normal[1] = r.normal[2] = 0;
                    r.hitMaterial = nullptr;
                    r.hit = std::numeric_limits<double>::infinity();
                    Prepend(rayList, &r);
                }
            }
        }
        if (!IntersectRays()) {
            return false;
        }

        RayRecord* active = nullptr;
        for (std::int32_t y = tileY1 - 1; y >= tileY0; --y) {
            if (stop) {
                return false;
            }
            for (std::int32_t x = tileX1 - 1; x >= tileX0; --x) {
                RayRecord& r = rayAt(x, y);
                if (!(r.flags & RayRecord::Active)) {
                    continue;
                }
                if (!r.hitMaterial) {
                    r.flags &= ~RayRecord::Active;
                    if (pass > 0 && reflectBackground) {
                        for (int k = 0; k < 3; ++k) {
                            r.colour[k] += static_cast<float>(background[k] * r.weight);
                        }
                    }
                    continue;
                }
                r.origin += r.dir * r.hit;
                r.travelled += r.hit;
                if (pass == 0 && ctx && ctx->depth) {
                    float& depth = ctx->depth[std::uint64_t(y) / a * ctx->width + std::uint64_t(x) / a];
                    depth = std::min(depth, static_cast<float>(r.hit * (r.footprint * coneFactor + 1)));
                }
                Prepend(active, &r);
            }
        }
        rayList = active;
        SmoothNormals();
        if (stop) {
            return false;
        }
        for (std::int32_t y = tileY0; y < tileY1; ++y) {
            for (std::int32_t x = tileX0; x < tileX1; ++x) {
                RayRecord& r = rayAt(x, y);
                if (!(r.flags & RayRecord::Active)) {
                    continue;
                }
                const float length = std::sqrt(r.normal[0] * r.normal[0] + r.normal[1] * r.normal[1] +
                                               r.normal[2] * r.normal[2]);
                if (length >= 1e-15f) {
                    r.normal[0] /= length;
                    r.normal[1] /= length;
                    r.normal[2] /= length;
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
            for (std::int32_t y = tileY1 - 1; y >= tileY0; --y) {
                for (std::int32_t x = tileX1 - 1; x >= tileX0; --x) {
                    RayRecord& r = rayAt(x, y);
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
            if (light.shadows > 0 && !TraceShadows(index)) {
                return false;
            }
            for (RayRecord* r = rayList; r; r = r->next) {
                const MaterialRecord& m = *r->hitMaterial;
                const double d = r->hit;
                const Vec3 l = (r->origin - p) * (1 / d);
                double w = r->weight /
                           ((light.attenuation[0] * d + light.attenuation[1]) * d + light.attenuation[2]);
                if (light.kind == LightRecord::Spot) {
                    const double c = l.Dot(light.direction);
                    if (c <= light.spotOuter) {
                        w = 0;
                    } else {
                        w *= std::pow(c, light.beam);
                        if (c < light.spotInner) {
                            w *= (c - light.spotOuter) / (light.spotInner - light.spotOuter);
                        }
                    }
                }
                const Vec3 n = NormalOf(*r);
                const double diffuse = -n.Dot(l) * w;
                const Vec3 mirrored = r->dir - n * (2 * n.Dot(r->dir));
                const double s = -mirrored.Dot(l);
                const double specular = s > 0 ? std::pow(s, m.shininess) * w : 0;
                for (int k = 0; k < 3; ++k) {
                    r->colour[k] += static_cast<float>(diffuse * light.diffuse[k] * m.diffuse[k] +
                                                       specular * light.specular[k] * m.specular[k]);
                }
            }
        }

        for (std::int32_t y = tileY0; y < tileY1; ++y) {
            for (std::int32_t x = tileX0; x < tileX1; ++x) {
                RayRecord& r = rayAt(x, y);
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
    }
    return !stop;
}

bool Corvex::SmoothNormals() {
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
    if (tracingDepth > 1) {
        smoothingRadius = 4.0;
    }
    const double k2 = std::max(smoothingRadius * smoothingRadius, 1.0);
    if (!Reset()) {
        return false;
    }
    const auto lists = walk.Gather<NormalRay>(rayList);
    RayRecord* const* const source = lists.rays;
    NormalRay* const runs = lists.runs;
    NormalRay* const spare = lists.spare;
    const std::uint32_t count = lists.count;
    // The mean and spread of the near rays are summed in list order, and each run holds its list
    // from the last element to the first, so that putting a ray in front of a list is appending it
    // to the run.
    for (std::uint32_t i = 0; i < count; ++i) {
        const RayRecord& r = *source[i];
        runs[count - 1 - i] = {r.origin, {r.normal[0], r.normal[1], r.normal[2]}, i};
    }
    const auto finish = [&](bool result) {
        for (std::uint32_t k = 0; k < count; ++k) {
            RayRecord& r = *source[runs[k].index];
            r.normal[0] = runs[k].normal[0];
            r.normal[1] = runs[k].normal[1];
            r.normal[2] = runs[k].normal[2];
        }
        return result;
    };

    // The running list is runs[begin, count); the rays waiting at the nodes below lie under it.
    // While `ascending` is set, the running list is held first to last instead.
    std::uint32_t begin = 0;
    bool ascending = false;
    const MaterialRecord* const defaultMaterial = &materials.front();
    while (stack && !stop) {
        State* const node = stack;
        const std::uint32_t waiting = node->rays == RayWalk::kNoRays ? begin : std::uint32_t(node->rays);
        node->rays = RayWalk::kNoRays;
        const Vec3 c = node->centre;
        const double r2 = node->radius2;
        const double weight = node->weight;
        const double power = (node->material ? node->material : defaultMaterial)->power;
        const bool sixth = std::fabs(power - 3) < 1e-5;

        // First the contributions, in place and in list order. Most nodes have no near ray, and
        // then the running list only turns round.
        const double limit = k2 * r2;
        Vec3 sum;
        double sum2 = 0;
        std::uint32_t nearCount = 0;
        const auto visit = [&](NormalRay& p) {
            const Vec3 offset = p.point - c;
            const double d2 = offset.Length2();
            if (d2 < limit) {
                sum += p.point;
                sum2 += p.point.Length2();
                ++nearCount;
            } else if (d2 > 0) {
                const double g = sixth ? weight / (d2 * d2 * d2) : weight * std::exp(-power * std::log(d2));
                p.normal[0] += static_cast<float>(offset.x * g);
                p.normal[1] += static_cast<float>(offset.y * g);
                p.normal[2] += static_cast<float>(offset.z * g);
            }
        };
        ForEachInListOrder(runs + begin, runs + count, ascending, visit);

        if (!nearCount) {
            // The far list is the running list turned round, in front of the waiting rays.
            if (waiting == begin) {
                ascending = !ascending;
            } else {
                if (!ascending) {
                    std::reverse(runs + begin, runs + count);
                }
                ascending = false;
            }
            AddProgress(weight);
            begin = waiting;
            PopState();
            continue;
        }

        // Then the partition: far rays at the front of `spare` and near rays at its back, both in
        // list order; back in the running list as the far list in front of the node's waiting rays
        // and the near list on top.
        const std::uint32_t size = count - begin;
        std::uint32_t farCount = 0;
        std::uint32_t nearStart = size;
        const auto place = [&](const NormalRay& p) {
            if ((p.point - c).Length2() < limit) {
                spare[--nearStart] = p;
            } else {
                spare[farCount++] = p;
            }
        };
        ForEachInListOrder(runs + begin, runs + count, ascending, place);
        std::copy(spare, spare + farCount, runs + begin);
        std::reverse_copy(spare + nearStart, spare + size, runs + begin + farCount);
        ascending = false;
        const std::uint32_t nearBegin = begin + farCount;

        State* const below = node->next;
        if (!ShareWeights() || stack == below) {
            // Nothing finer can be had here: the near rays go on without this node's part.
            while (stack != below && PopState()) {
            }
            AddProgress(weight);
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
            if (m2 + spread + 2 * std::sqrt(m2 * spread) > k2 * child->radius2) {
                stack = child->next;
                child->next = side;
                side = child;
                sideLast = sideLast ? sideLast : child;
                continue;
            }
            if (!ShareWeights()) {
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

bool Corvex::TraceShadows(std::size_t light) {
    const Vec3 p = lights[light].position;
    if (!Reset()) {
        rayList = nullptr;
        return !stop;
    }
    const auto lists = walk.Gather<ShadowRay>(rayList);
    RayRecord* const* const source = lists.rays;
    ShadowRay* const runs = lists.runs;
    ShadowRay* const spare = lists.spare;
    const std::uint32_t count = lists.count;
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

        // Rays that pass the node stay at the front of the running list, those that need its
        // children gather in `spare`, and blocked rays leave the walk.
        std::uint32_t passEnd = begin;
        std::uint32_t inside = 0;
        for (std::uint32_t k = begin; k < end; ++k) {
            const ShadowRay& r = runs[k];
            const double d = r.distance;
            const double t = r.fromLight.Dot(delta) / d;
            // Where the shadow ray passes the node, and the cone's width there: it narrows to a
            // point at the light.
            const double o = r.cone;
            const double w = o * t / d;
            if (radius * shadowRatio >= w) {
                const double q = (w + radius) * (w + radius) + t * t - dd2;
                if (q >= 0) {
                    const double sq = std::sqrt(q);
                    if (t - sq <= d && t + sq >= 0) {
                        spare[inside++] = r;
                        continue;
                    }
                }
            } else {
                const double q = w * w + t * t - dd2;
                if (q >= 0) {
                    const double far = t + std::sqrt(q);
                    if (far + o <= d && far >= 0) {
                        continue; // blocked: the light does not reach this point
                    }
                }
            }
            if (passEnd != k) {
                runs[passEnd] = r;
            }
            ++passEnd;
        }

        if (!inside) {
            AddProgress(weight);
            begin = waiting;
            end = passEnd;
            PopState();
            continue;
        }

        State* const below = node->next;
        if (!Expand(1) || stack == below) {
            while (stack != below && PopState()) {
            }
            AddProgress(weight);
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
            if ((child->centre - p).Length2() > child->radius2) {
                stack = child->next;
                child->next = side;
                side = child;
                sideLast = sideLast ? sideLast : child;
                continue;
            }
            if (!Expand(1)) {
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
            AddProgress(weight);
            begin = waiting;
            end = passEnd;
            continue;
        }
        std::copy(spare, spare + inside, runs + passEnd);
        end = passEnd + inside;

        sortReference = p;
        State head;
        head.next = stack;
        SortFrontToBack(below, &head);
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
