#ifndef QV_ENGINE_CAMERA_WRITE_BACK_H
#define QV_ENGINE_CAMERA_WRITE_BACK_H

#include <cstdint>

// Where the scan of a script found the camera statement: byte offsets into the text, kNone for
// what was not found. An argument span runs from the first byte after a clause's opening
// parenthesis to its matching closing parenthesis (excluded).
struct CameraStatementSpans {
    static constexpr std::int64_t kNone = -1;

    std::int64_t cameraEnd = kNone; // just after the `camera` keyword
    std::int64_t positionStart = kNone;
    std::int64_t positionEnd = kNone;
    std::int64_t directionStart = kNone;
    std::int64_t directionEnd = kNone;
};

#endif
