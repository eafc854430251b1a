#pragma once
// Where a program takes system DLLs from. Users keep the tools in a client's folder, and game
// folders often hold mod loaders' proxy DLLs named like system ones (version.dll, winmm.dll,
// dinput8.dll); Windows would otherwise look beside the program first.

// Called first thing in main: every DLL loaded later by name alone (Qt and the system load some
// on demand) comes from System32 only. The imports loaded before main are kept there by the
// executable's dependent-load flag (dllsearch/CMakeLists.txt). Elsewhere it does nothing.
void RestrictDllSearchToSystem32();
