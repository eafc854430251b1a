// A program that loads system DLLs the two ways a program does: version.dll as an import, loaded
// before main, and winmm.dll by name at run time. Built twice: as any program is, to show that
// the system takes DLLs planted beside it, and with the protection both shipped programs have
// (dllsearch/SafeDllSearch.h), to show what that protection keeps out.
//   talmoor-dll-probe[-safe]  exits 0 when both loads worked (whoever served them)

#ifdef TALMOOR_SAFE_PROBE
#include "SafeDllSearch.h"
#endif

#include <windows.h>

int main() {
#ifdef TALMOOR_SAFE_PROBE
    RestrictDllSearchToSystem32();
#endif
    DWORD ignored = 0;
    // Through the import; the answer does not matter, only which DLL gave it.
    GetFileVersionInfoSizeW(L"C:\\windows\\system32\\kernel32.dll", &ignored);
    return LoadLibraryW(L"winmm.dll") != nullptr ? 0 : 1;
}
