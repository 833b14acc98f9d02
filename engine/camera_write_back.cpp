/*
 * Finds the script's camera statement and rewrites its position and direction arguments in place.
 * FindCameraStatement scans the text while skipping comments and strings and counting parenthesis
 * depth, and records where the clause arguments lie. RewriteCameraStatement splices new argument
 * text at those offsets, inserting a whole clause after the camera keyword when one is missing,
 * then calls the text-changed callback. The two Report functions format finite vectors, do nothing
 * during animations, and log the replaced values.
 */
#include "engine/camera_write_back.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include "engine/build_context.h"
#include "engine/corvex.h"

namespace {

// The scan's keywords, in the order of the clause numbers below.
constexpr const char* kKeywords[] = {"camera", "position", "direction", "vertical", "fov", "stereo"};
// Clause numbers equal indices into kKeywords; vertical, fov and stereo have no names here but
// still keep the scan inside the statement.
enum Clause { kNoClause = -1, kCamera = 0, kPosition = 1, kDirection = 2 };

bool IsIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsIdentifierPart(char c) {
    return IsIdentifierStart(c) || (c >= '0' && c <= '9');
}

// Matches exactly, with the length checked first: cam or cameras gives kNoClause, which also
// serves as the not-a-keyword result.
int KeywordIndex(const char* word, std::size_t length) {
    for (int i = 0; i < static_cast<int>(std::size(kKeywords)); ++i) {
        if (std::strlen(kKeywords[i]) == length && std::memcmp(kKeywords[i], word, length) == 0) {
            return i;
        }
    }
    return kNoClause;
}

// Offset just past the string that starts with the quote at `start`, or kNone when the string
// is not closed. A backslash takes the next byte with it, so an escaped quote stays inside.
std::int64_t SkipString(const char* text, std::int64_t start) {
    const char quote = text[start];
    for (std::int64_t i = start + 1; text[i]; ++i) {
        if (text[i] == '\\') {
            // A backslash just before the terminating NUL leaves the string unclosed.
            if (!text[i + 1]) {
                break;
            }
            ++i;
        } else if (text[i] == quote) {
            return i + 1;
        }
    }
    return CameraStatementSpans::kNone;
}

std::string FormatVector(const Vec3& v, int digits) {
    char buffer[128];
    // Seventeen significant digits read back as the same double; four suffice for a direction.
    // Three such numbers fit in the buffer.
    std::snprintf(buffer, sizeof buffer, "%.*g,%.*g,%.*g", digits, v.x, digits, v.y, digits, v.z);
    return buffer;
}

// To the script "inf" and "nan" are variable names worth 0: a camera that is not finite cannot be
// written back, or the next build would look from the origin.
bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

// The statement ends at the first identifier at depth 0 that is not a clause keyword. Numbers and
// punctuation are passed over, so in camera position(0,0,-5) fov 60 the scan goes on through fov.
// An unclosed comment or string ends the scan with what was found so far.
void Corvex::FindCameraStatement(const char* text, CameraStatementSpans& spans) {
    spans = CameraStatementSpans();
    if (!text) {
        return;
    }
    int depth = 0;
    int clause = kNoClause;
    std::int64_t i = 0;
    while (text[i]) {
        const char c = text[i];
        if ((c == '/' && text[i + 1] == '/') || c == '#') {
            const std::int64_t end = static_cast<std::int64_t>(std::strcspn(text + i, "\r\n"));
            // A line comment that runs to the end of the text ends the scan.
            if (!text[i + end]) {
                return;
            }
            i += end;
        } else if (c == '/' && text[i + 1] == '*') {
            const char* close = std::strstr(text + i + 2, "*/");
            if (!close) {
                return;
            }
            i = close - text + 2;
        } else if (c == '"' || c == '\'') {
            // A "camera" inside a string (an echo, say) is no statement.
            i = SkipString(text, i);
            if (i == CameraStatementSpans::kNone) {
                return;
            }
        } else if (c == '(') {
            // Only a parenthesis at depth 0 opens a clause's argument span, so in
            // position((1),2,3) the inner ones only change the depth.
            if (depth == 0 && clause == kPosition) {
                spans.positionStart = i + 1;
            } else if (depth == 0 && clause == kDirection) {
                spans.directionStart = i + 1;
            }
            ++depth;
            ++i;
        } else if (c == ')') {
            --depth;
            // A closing parenthesis with no opening one leaves the position span unset, so
            // RewriteCameraStatement inserts a new position clause instead of editing one.
            if (depth < 0) {
                spans.positionStart = spans.positionEnd = CameraStatementSpans::kNone;
                return;
            }
            if (depth == 0 && clause == kPosition) {
                spans.positionEnd = i;
            } else if (depth == 0 && clause == kDirection) {
                spans.directionEnd = i;
            }
            ++i;
        } else if (IsIdentifierStart(c)) {
            const std::int64_t start = i;
            while (IsIdentifierPart(text[i])) {
                ++i;
            }
            // Identifiers inside parentheses, such as a variable called position in an argument,
            // never change the clause.
            if (depth > 0) {
                continue;
            }
            const int keyword = KeywordIndex(text + start, static_cast<std::size_t>(i - start));
            if (keyword == kCamera) {
                clause = kCamera;
                spans.cameraEnd = i;
            } else if (clause != kNoClause) {
                if (keyword == kNoClause) {
                    return; // the next statement begins
                }
                clause = keyword;
            }
        } else {
            ++i;
        }
    }
}

bool Corvex::RewriteCameraStatement(const char* newPosition, const char* newDirection, RefString* oldPosition,
                                    RefString* oldDirection) {
    if (!context) {
        return false;
    }
    RefStringBuffer& text = context->text;
    CameraStatementSpans spans;
    FindCameraStatement(text.Text(), spans);
    if (spans.cameraEnd == CameraStatementSpans::kNone) {
        return false;
    }

    const bool positionFound = spans.positionStart != CameraStatementSpans::kNone &&
                               spans.positionEnd != CameraStatementSpans::kNone;
    const bool directionFound = spans.directionStart != CameraStatementSpans::kNone &&
                                spans.directionEnd != CameraStatementSpans::kNone;
    // Without a position clause, the new one is inserted just after the camera keyword, replacing
    // zero bytes.
    const std::int64_t positionStart = positionFound ? spans.positionStart : spans.cameraEnd;
    const std::int64_t positionCount = positionFound ? spans.positionEnd - spans.positionStart : 0;
    std::int64_t directionStart = spans.cameraEnd;
    std::int64_t directionCount = 0;
    if (directionFound) {
        directionStart = spans.directionStart;
        directionCount = spans.directionEnd - spans.directionStart;
    } else if (positionFound && positionCount > 0) {
        directionStart = spans.positionEnd + 1;
    }

    // The old arguments are copied before any replacement, while the offsets still refer to the
    // unchanged text.
    if (oldPosition) {
        oldPosition->Assign(text.Text() + positionStart, static_cast<std::uint64_t>(positionCount));
    }
    if (oldDirection) {
        oldDirection->Assign(text.Text() + directionStart, static_cast<std::uint64_t>(directionCount));
    }

    const std::string position =
        positionFound ? std::string(newPosition) : " position(" + std::string(newPosition) + ")";
    text.Replace(static_cast<std::uint64_t>(positionStart), static_cast<std::uint64_t>(positionCount),
                 position.c_str());
    if (newDirection) {
        // A direction clause behind the position moved with the position's new length; one inserted
        // at the same place as a new position clause goes in front of it.
        if (directionStart > positionStart) {
            // For example, replacing 0,0,-5 (6 bytes) by 1,2,3 (5 bytes) moves a later direction
            // span one byte to the left.
            directionStart += static_cast<std::int64_t>(position.size()) - positionCount;
        }
        const std::string direction =
            directionFound ? std::string(newDirection) : " direction(" + std::string(newDirection) + ")";
        text.Replace(static_cast<std::uint64_t>(directionStart), static_cast<std::uint64_t>(directionCount),
                     direction.c_str());
    }

    // Runs only after both replacements, so the callback sees the final text.
    if (context->textChangedCallback) {
        context->textChangedCallback(context->textChangedCallbackData);
    }
    return true;
}

bool Corvex::ReportCameraChanged(const Vec3& newPosition, const Vec3& newDirection) {
    // The position is written with 17 digits and the direction with 4; during an animation nothing
    // is rewritten.
    if (!context || context->animation || !IsFinite(newPosition) || !IsFinite(newDirection)) {
        return false;
    }
    RefString oldPosition;
    RefString oldDirection;
    const bool rewritten =
        RewriteCameraStatement(FormatVector(newPosition, 17).c_str(), FormatVector(newDirection, 4).c_str(),
                               &oldPosition, &oldDirection);
    // Without a statement in the text nothing changed, and the log should not claim otherwise.
    if (rewritten) {
        std::cout << "camera changed:\n";
        if (!oldPosition.IsEmpty()) {
            std::cout << "old position(" << oldPosition.Text() << ")\n";
        }
        if (!oldDirection.IsEmpty()) {
            std::cout << "old direction(" << oldDirection.Text() << ")\n";
        }
        std::cout.flush();
    }
    return rewritten;
}

bool Corvex::ReportCameraPositionChanged(const Vec3& newPosition) {
    if (!context || context->animation || !IsFinite(newPosition)) {
        return false;
    }
    RefString oldPosition;
    // A null direction leaves any direction clause untouched, so only the old position is logged.
    const bool rewritten =
        RewriteCameraStatement(FormatVector(newPosition, 17).c_str(), nullptr, &oldPosition, nullptr);
    if (rewritten) {
        std::cout << "camera position changed:\n";
        if (!oldPosition.IsEmpty()) {
            std::cout << "old position(" << oldPosition.Text() << ")\n";
        }
        std::cout.flush();
    }
    return rewritten;
}
