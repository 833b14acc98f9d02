#ifndef QV_PLATFORM_SYSTEM_CRASH_REPORTER_H
#define QV_PLATFORM_SYSTEM_CRASH_REPORTER_H

// The optional crash-reporter library: loaded when present, its functions
// found by name. Every function pointer is null when the library is absent.
struct CrashReporterApi {
    void (*installFilter)() = nullptr;                                         // "BT_InstallSehFilter"
    void (*setFlags)(unsigned flags) = nullptr;                                // "BT_SetFlags"
    void (*setSupportServer)(const char* host, unsigned short port) = nullptr; // "BT_SetSupportServer"
    void (*setSupportUrl)(const char* url) = nullptr;                          // "BT_SetSupportURL"
    bool loaded = false;
};

// The library's file name; searched on the standard library path.
constexpr const char* kCrashReporterLibrary = "libBugTrap.so";

// Loads the library (once per process; it stays loaded) and looks its functions up.
CrashReporterApi LoadCrashReporter(const char* library = kCrashReporterLibrary);

#endif
