/*
 * Prepares the camera for a render: it can frame the scene's bounding sphere, and it builds a unit
 * forward, up and right frame and the size of one pixel. When a selection is shown over an image
 * with a valid depth buffer, it moves the camera so the selected points fill the view and writes
 * the new position back to the script. Lights are then placed in the scene.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/build_context.h"
#include "engine/corvex.h"
#include "engine/walker.h"

namespace {

// The camera moves forward as far as it can while every selected point stays inside a view whose
// half-angle tangents are tv (vertical) and th (horizontal). Points are in camera coordinates.
struct ZoomBounds {
    // Each bound is the minimum over the points added. After the camera moves dx along right and d
    // forward, every point stays in view when th*d + dx <= i and th*d - dx <= j; the same holds
    // for g and h, with tv and the upward shift.
    double i = std::numeric_limits<double>::infinity();
    double j = std::numeric_limits<double>::infinity();
    double g = std::numeric_limits<double>::infinity();
    double h = std::numeric_limits<double>::infinity();
    bool any = false;

    void Add(const Vec3& p, double th, double tv) {
        i = std::min(i, p.x + th * p.z);
        j = std::min(j, -p.x + th * p.z);
        g = std::min(g, p.y + tv * p.z);
        h = std::min(h, -p.y + tv * p.z);
        any = true;
    }
};

} // namespace

void Corvex::SetupCamera() {
    up = vertical;
    if (!context || context->requestedWidth <= 0 || context->requestedHeight <= 0) {
        Fail("wrong bitmap size");
        return;
    }

    // The root node carries the scene's bounding sphere.
    Vec3 sceneCentre;
    double sceneRadius = 0;
    Walker& w = MainWalker();
    if (Reset(w)) {
        sceneCentre = w.stack->centre;
        sceneRadius = std::sqrt(std::max(w.stack->radius2, 0.0));
    }
    // Aims at the centre and backs off to r / sin(fov/2), where the view cone just touches the
    // sphere: r = 1 and fov/2 = pi/6 radians give a distance of 2.
    if (autoCamera) {
        direction = sceneCentre - position;
        direction.Normalize();
        position = sceneCentre - direction * (sceneRadius / std::sin(fov / 2));
        ReportCameraChanged(position, direction);
    }
    w.PopState();

    forward = direction;
    if (!forward.Normalize()) {
        Fail("Invalid direction");
        return;
    }
    // Removes up's component along forward; an up parallel to forward leaves a zero vector, which
    // then fails to normalise.
    up = up - forward * up.Dot(forward);
    if (!up.Normalize()) {
        Fail("Invalid vertical direction");
        return;
    }
    right = up.Cross(forward);

    if (stereo) {
        leftEye = position - right * (eyeSeparation / 2);
        rightEye = position + right * (eyeSeparation / 2);
    } else {
        focalDistance = 1;
        eyeSeparation = 0;
    }
    const double halfTan = std::tan(fov / 2);
    // The image plane at focalDistance is 2*focal*tan(fov/2) high, split into sampleHeight rows:
    // focal 1, tangent 0.5 and 480 rows give 1/480.
    pixelSize = focalDistance * 2 * halfTan / sampleHeight;

    const BuildContext& ctx = *context;
    if (ctx.selectionVisible && !autoCamera && !stereo && ctx.depth && ctx.depthValid && ctx.width > 0 &&
        ctx.height > 0) {
        const double s = focalDistance * 2 * halfTan / ctx.height;
        // A 5% margin keeps the selected points off the view's edges; the horizontal tangent
        // follows the sample aspect.
        const double tv = 0.95 * halfTan;
        const double th = 0.95 * halfTan * sampleWidth / sampleHeight;
        const std::int64_t w = ctx.width;
        const std::int64_t h = ctx.height;
        const std::int64_t left = std::max<std::int64_t>(ctx.selection.left, 0);
        const std::int64_t top = std::max<std::int64_t>(ctx.selection.top, 0);
        const std::int64_t rightEdge = std::min<std::int64_t>(ctx.selection.right, w);
        const std::int64_t bottom = std::min<std::int64_t>(ctx.selection.bottom, h);
        ZoomBounds bounds;
        for (std::int64_t j = top; j < bottom; ++j) {
            // Selection rows count from the top and depth rows from the bottom: with h = 240, j =
            // 0 reads row 239.
            const std::int64_t row = h - 1 - j;
            for (std::int64_t i = left; i < rightEdge; ++i) {
                const double z = ctx.depth[row * w + i];
                if (!std::isfinite(z)) {
                    continue;
                }
                // The depth is taken as a distance along the unit ray through the pixel, which
                // gives a camera-space point.
                Vec3 ray{static_cast<double>(i - w / 2) * s, static_cast<double>(row - h / 2) * s,
                         focalDistance};
                ray.Normalize();
                bounds.Add(ray * z, th, tv);
            }
        }
        if (bounds.any) {
            // Solves the bounds for the largest forward move: th*d = (i+j)/2 and dx = (i-j)/2.
            // Points at x = 1 and x = -1 with z = 10 and th = 0.5 give i = j = 4, so no sideways
            // shift and d = 8.
            const double d = std::min((bounds.i + bounds.j) / (2 * th), (bounds.g + bounds.h) / (2 * tv));
            position += right * ((bounds.i - bounds.j) / 2) + up * ((bounds.g - bounds.h) / 2) + forward * d;
            ReportCameraPositionChanged(position);
        }
    }

    for (LightRecord& light : lights) {
        if (!light.attached) {
            const Vec3 p = light.position;
            const Vec3 v = light.direction;
            light.position = position + right * p.x + up * p.y + forward * p.z;
            light.direction = right * v.x + up * v.y + forward * v.z;
            // Converted once: a second render of the same scene must not move it again.
            light.attached = 1;
        }
        // A directional light becomes a point light 1000 scene radii from the centre, opposite its
        // direction. Being Point afterwards, it is converted only once.
        if (light.kind == LightRecord::Directional) {
            Vec3 towardsLight = light.direction * -1;
            towardsLight.Normalize();
            light.position = sceneCentre + towardsLight * (1000 * sceneRadius);
            light.kind = LightRecord::Point;
            light.attenuation[0] = 0;
            light.attenuation[1] = 0;
            light.attenuation[2] = 1;
        } else if (light.kind == LightRecord::Spot) {
            // The cone test compares cosines, which needs a unit axis whatever length was written.
            light.direction.Normalize();
        }
        if (section) {
            light.shadows = 0;
        }
    }

    coneFactor = 0.8;
    if (section) {
        sectionNormal.Normalize();
        // Section views trace one level only, so the smoothing radius below is then always 2.5.
        tracingDepth = 1;
        coneFactor = 0.5;
    }
    // A camera value, set here once rather than by the threads that trace: with reflections the
    // normals are smoothed over a wider neighbourhood.
    smoothingRadius = tracingDepth > 1 ? 4.0 : 2.5;
}
