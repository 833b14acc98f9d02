#ifndef QV_PLATFORM_SYSTEM_THREAD_PRIORITY_H
#define QV_PLATFORM_SYSTEM_THREAD_PRIORITY_H

// Lowers the calling thread's scheduling priority one step below normal, so that long
// computations leave the interface responsive. False when the system refused.
bool LowerCurrentThreadPriority();

// Brings the calling thread to a build worker's priority, one step below the program's main
// thread, unless it runs that low already: for the render threads that a lowered worker starts,
// which inherit its priority. False when the system refused.
bool LowerToBuildWorkerPriority();

// The calling thread's niceness (higher runs later).
int CurrentThreadNiceness();

#endif
