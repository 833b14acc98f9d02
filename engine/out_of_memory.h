#ifndef QV_ENGINE_OUT_OF_MEMORY_H
#define QV_ENGINE_OUT_OF_MEMORY_H

#include <new>

// Exhausted memory is the one failure the engine throws. It stays a std::bad_alloc so that code
// catching the standard exception still sees it, and carries the text the run driver reports.
// The message must outlive the exception (a string literal), so copying never allocates.
class OutOfMemory : public std::bad_alloc {
public:
    explicit OutOfMemory(const char* message) noexcept : message_(message) {}
    const char* what() const noexcept override { return message_; }

private:
    const char* message_;
};

#endif
