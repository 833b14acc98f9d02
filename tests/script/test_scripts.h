#ifndef QV_TESTS_SCRIPT_TEST_SCRIPTS_H
#define QV_TESTS_SCRIPT_TEST_SCRIPTS_H

// A Sierpinski tetrahedron seen from a camera that gives no direction, so that the engine chooses
// one and writes it back into the text; quick to render at any small size.
inline constexpr const char* kSierpinski =
    "set T = scale(0.5) translate(1, 1, 1) T + scale(0.5) translate(1, -1, -1) T\n"
    "      + scale(0.5) translate(-1, 1, -1) T + scale(0.5) translate(-1, -1, 1) T;\n"
    "build T;\n"
    "camera position(3, 2, -5) vertical(0, 1, 0) fov(40);\n";

#endif
