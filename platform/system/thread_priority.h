#ifndef QV_PLATFORM_SYSTEM_THREAD_PRIORITY_H
#define QV_PLATFORM_SYSTEM_THREAD_PRIORITY_H

// Lowers the calling thread's scheduling priority one step below normal, so that long
// computations leave the interface responsive. False when the system refused.
bool LowerCurrentThreadPriority();

// The calling thread's niceness (higher runs later).
int CurrentThreadNiceness();

#endif
