#include "SafeDllSearch.h"

#ifdef _WIN32

#include <windows.h>

void RestrictDllSearchToSystem32() {
    // Fails only on systems older than Windows 8 without the update that brought it, and then
    // there is no safer order to ask for.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

#ifdef __MINGW32__
// The load configuration that MSVC's linker writes on its own (/DEPENDENTLOADFLAG): its
// DependentLoadFlags keep the executable's own imports in System32. The field sits where
// MinGW-w64's header still calls it Reserved1. GNU ld of binutils 2.40 does not point the
// executable's load configuration entry at this symbol; cmake/pe-load-config.py does after the
// link. Defined here, beside the call every program makes, so that linking it is never missed.
namespace {
constexpr IMAGE_LOAD_CONFIG_DIRECTORY64 SystemOnlyLoadConfig() {
    IMAGE_LOAD_CONFIG_DIRECTORY64 config{};
    config.Size = sizeof(config);
    config.Reserved1 = LOAD_LIBRARY_SEARCH_SYSTEM32;
    return config;
}
} // namespace

extern "C" constinit const IMAGE_LOAD_CONFIG_DIRECTORY64 _load_config_used = SystemOnlyLoadConfig();
#endif

#else

void RestrictDllSearchToSystem32() {}

#endif
