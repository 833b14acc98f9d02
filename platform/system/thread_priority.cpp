#include "platform/system/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Niceness is per thread on Linux when addressed by the thread's id.
id_t ThreadId() {
    return id_t(::syscall(SYS_gettid));
}

// One "below normal" step: enough for the scheduler to favour the interface thread clearly.
constexpr int kBelowNormalStep = 5;

} // namespace

int CurrentThreadNiceness() {
    errno = 0;
    return ::getpriority(PRIO_PROCESS, ThreadId());
}

bool LowerCurrentThreadPriority() {
    const int now = CurrentThreadNiceness();
    if (errno != 0)
        return false;
    return ::setpriority(PRIO_PROCESS, ThreadId(), now + kBelowNormalStep) == 0;
}

bool LowerToBuildWorkerPriority() {
    errno = 0;
    // Addressed by the process id, the niceness is the main thread's.
    const int main = ::getpriority(PRIO_PROCESS, ::getpid());
    const int now = CurrentThreadNiceness();
    if (errno != 0)
        return false;
    const int target = main + kBelowNormalStep;
    return now >= target || ::setpriority(PRIO_PROCESS, ThreadId(), target) == 0;
}
