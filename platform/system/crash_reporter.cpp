/*
 * Opens the crash-reporter library with dlopen and looks up its functions by name; when opening
 * fails, every pointer stays null.
 */
#include "platform/system/crash_reporter.h"

#include <dlfcn.h>

CrashReporterApi LoadCrashReporter(const char* library) {
    CrashReporterApi api;
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return api;
    // loaded is set even when some lookups below return null, so callers check each pointer.
    api.loaded = true;
    api.installFilter = reinterpret_cast<void (*)()>(dlsym(handle, "BT_InstallSehFilter"));
    api.setFlags = reinterpret_cast<void (*)(unsigned)>(dlsym(handle, "BT_SetFlags"));
    api.setSupportServer =
        reinterpret_cast<void (*)(const char*, unsigned short)>(dlsym(handle, "BT_SetSupportServer"));
    api.setSupportUrl = reinterpret_cast<void (*)(const char*)>(dlsym(handle, "BT_SetSupportURL"));
    return api;
}
