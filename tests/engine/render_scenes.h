#ifndef QV_TESTS_ENGINE_RENDER_SCENES_H
#define QV_TESTS_ENGINE_RENDER_SCENES_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/affine.h"
#include "engine/build_context.h"
#include "tests/engine/engine_test_support.h"

// Scenes built in memory the way a script would build them, shared by the render tests and the
// render benchmark. Each starts from the values the run driver's scene reset gives.
namespace render_scenes {

// The run driver clears the stop flag as the first thing it does; so does this reset.
inline void ResetScene(Corvex& e) {
    e.ResetSceneSettings();
    e.stop = 0;
}

inline void LookAt(Corvex& e, Vec3 position, Vec3 target) {
    e.position = position;
    e.direction = target - position;
    e.vertical = {0, 1, 0};
    e.autoCamera = 0;
}

inline LightRecord& AddLight(Corvex& e, Vec3 position, double colour) {
    LightRecord light;
    light.position = position;
    light.diffuse[0] = light.diffuse[1] = light.diffuse[2] = colour;
    light.specular[0] = light.specular[1] = light.specular[2] = colour;
    light.attenuation[0] = 0;
    light.attenuation[2] = 1;
    e.lights.push_back(light);
    return e.lights.back();
}

inline SetNode* Root(Digraph& e) {
    if (!e.rootSet) {
        e.NewSet();
    }
    return e.rootSet;
}

// The cube [-1, 1]^3: eight half-size copies of itself, one in each corner.
inline SetNode* SolidCube(Digraph& e) {
    SetNode* cube = e.NewSet();
    std::vector<Vec3> corners;
    for (int i = 0; i < 8; ++i) {
        corners.push_back({i & 1 ? 0.5 : -0.5, i & 2 ? 0.5 : -0.5, i & 4 ? 0.5 : -0.5});
    }
    for (const Vec3& c : corners) {
        SetNode* link = e.NewSet();
        AddEdge(e, cube, link, Map(MapType::Translate, {c.x, c.y, c.z}));
        AddEdge(e, link, cube, Map(MapType::Scale, {0.5, 0.5, 0.5}));
    }
    return cube;
}

// The square [-1, 1] x {0} x [-1, 1]: four half-size copies in the plane y = 0. Used as a floor, it
// keeps every node's sphere tight, where a flattened cube would give needle-thin pieces.
inline SetNode* FlatSquare(Digraph& e) {
    SetNode* square = e.NewSet();
    AddSimilarities(e, square, 0.5, {{0.5, 0, 0.5}, {0.5, 0, -0.5}, {-0.5, 0, 0.5}, {-0.5, 0, -0.5}});
    return square;
}

// The square [-1, 1] x [-1, 1] x {0}, facing a camera on the z axis.
inline SetNode* FacingSquare(Digraph& e) {
    SetNode* square = e.NewSet();
    AddSimilarities(e, square, 0.5, {{0.5, 0.5, 0}, {0.5, -0.5, 0}, {-0.5, 0.5, 0}, {-0.5, -0.5, 0}});
    return square;
}

inline SetNode* SierpinskiTetrahedron(Digraph& e) {
    SetNode* set = e.NewSet();
    AddSimilarities(e, set, 0.5, {{0.5, 0.5, 0.5}, {0.5, -0.5, -0.5}, {-0.5, 0.5, -0.5}, {-0.5, -0.5, 0.5}});
    return set;
}

inline SetNode* MengerSponge(Digraph& e) {
    SetNode* set = e.NewSet();
    const double k = 2.0 / 3;
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            for (int l = -1; l <= 1; ++l) {
                if ((i == 0) + (j == 0) + (l == 0) <= 1) {
                    AddSimilarities(e, set, 1.0 / 3, {{i * k, j * k, l * k}});
                }
            }
        }
    }
    return set;
}

// The corners of a regular tetrahedron about the origin, at distance sqrt(3).
inline std::vector<Vec3> TetrahedronCorners() {
    return {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
}

// The limit set of the inversions in four disjoint balls of the given radius about the tetrahedron's
// corners: the part inside ball i is the union of its images of the parts inside the other balls,
// A_i = inverse(C_i, radius) A_j over j != i. The returned set joins the four parts, each under a
// `bound` of its own ball; without them (`bounded` false) the fitting starts from spheres that hold
// the points the inversions send to infinity, and fails.
inline SetNode* InversionDust(Digraph& e, double radius, bool bounded = true) {
    const std::vector<Vec3> corners = TetrahedronCorners();
    std::vector<SetNode*> parts;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        parts.push_back(e.NewSet());
    }
    SetNode* dust = e.NewSet();
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vec3& c = corners[i];
        for (std::size_t j = 0; j < corners.size(); ++j) {
            if (j != i) {
                AddEdge(e, parts[i], parts[j], Map(MapType::Inverse, {c.x, c.y, c.z, radius}));
            }
        }
        AddEdge(e, dust, parts[i],
                bounded ? Map(MapType::Bound, {c.x, c.y, c.z, radius}) : Map(MapType::Identity));
    }
    return dust;
}

// The root's edge translate(offset) scale(size) into `set`, as a build statement writes it.
inline Digraph::Subset* Place(Digraph& e, SetNode* set, Vec3 offset, Vec3 size) {
    SetNode* link = e.NewSet();
    AddEdge(e, link, set, Map(MapType::Scale, {size.x, size.y, size.z}));
    return AddEdge(e, Root(e), link, Map(MapType::Translate, {offset.x, offset.y, offset.z}));
}

inline void Build(Digraph& e, SetNode* set) {
    AddEdge(e, Root(e), set);
}

struct Scene {
    std::string name;
    std::function<void(Affine&)> build;
};

inline std::vector<Scene> All() {
    return {
        {"sierpinski",
         [](Affine& e) {
             Build(e, SierpinskiTetrahedron(e));
             LookAt(e, {2.0, 1.2, -3.0}, {0, 0, 0});
             AddLight(e, {2, 4, -3}, 0.45);
             e.ambient[0] = e.ambient[1] = e.ambient[2] = 0.15;
         }},
        {"menger",
         [](Affine& e) {
             Build(e, MengerSponge(e));
             LookAt(e, {2.2, 1.8, -3.0}, {0, 0, 0});
             AddLight(e, {3, 4, -2}, 0.6);
             e.ambient[0] = e.ambient[1] = e.ambient[2] = 0.15;
         }},
        {"spot_shadow",
         [](Affine& e) {
             Place(e, FlatSquare(e), {0, -1, 0}, {2.5, 1, 2.5});
             Place(e, SolidCube(e), {0, 0.2, 0}, {0.4, 0.4, 0.4});
             LookAt(e, {0, 2.5, -4}, {0, -0.5, 0});
             LightRecord& spot = AddLight(e, {0.6, 3, -0.6}, 0.8);
             spot.direction = Vec3{0, -1, 0};
             spot.kind = LightRecord::Spot;
             spot.spotInner = 0.9;
             spot.spotOuter = 0.8;
             spot.beam = 1;
             e.ambient[0] = e.ambient[1] = e.ambient[2] = 0.1;
         }},
        {"reflection",
         [](Affine& e) {
             MaterialRecord mirror;
             mirror.reflection = 0.5;
             mirror.diffuse[0] = 0.4;
             mirror.diffuse[1] = 0.5;
             mirror.diffuse[2] = 0.9;
             e.materials.push_back(mirror);
             Place(e, FlatSquare(e), {0, -1, 0}, {2.5, 1, 2.5})->material = &e.materials.back();
             Build(e, SierpinskiTetrahedron(e));
             e.tracingDepth = 2;
             LookAt(e, {0.5, 1.5, -4}, {0, -0.4, 0});
             AddLight(e, {2, 4, -3}, 0.45);
             e.ambient[0] = e.ambient[1] = e.ambient[2] = 0.1;
         }},
        {"section",
         [](Affine& e) {
             Build(e, MengerSponge(e));
             e.section = 1;
             e.sectionNormal = {0, 0, 2};
             e.sectionOffset = 0.6;
             LookAt(e, {0.3, 0.4, -3}, {0, 0, 0});
             AddLight(e, {1, 2, -4}, 0.8);
             e.ambient[0] = e.ambient[1] = e.ambient[2] = 0.1;
         }},
        {"stereo",
         [](Affine& e) {
             Build(e, SierpinskiTetrahedron(e));
             LookAt(e, {0, 0.5, -4}, {0, 0, 0});
             e.stereo = 1;
             e.eyeSeparation = 0.4;
             e.focalDistance = 4;
             AddLight(e, {2, 4, -3}, 0.45);
             e.ambient[0] = e.ambient[1] = e.ambient[2] = 0.15;
         }},
        {"antialias3",
         [](Affine& e) {
             Build(e, SierpinskiTetrahedron(e));
             LookAt(e, {2.0, 1.2, -3.0}, {0, 0, 0});
             AddLight(e, {2, 4, -3}, 0.45);
             e.ambient[0] = e.ambient[1] = e.ambient[2] = 0.15;
             e.antialiasing = 3;
         }},
        {"transparent",
         [](Affine& e) {
             Build(e, MengerSponge(e));
             LookAt(e, {2.2, 1.8, -3.0}, {0, 0, 0});
             AddLight(e, {3, 4, -2}, 0.6);
             e.background[0] = 0.2;
             e.background[1] = 0.4;
             e.background[2] = 0.8;
             e.background[3] = 0.5;
         }},
    };
}

// A fresh engine with the scene built and tied to `context`.
inline std::unique_ptr<Affine> Make(const Scene& scene, BuildContext& context) {
    auto e = std::make_unique<Affine>();
    ResetScene(*e);
    e->context = &context;
    scene.build(*e);
    return e;
}

} // namespace render_scenes

#endif
