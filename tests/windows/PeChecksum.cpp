// Tells the PE checksum of each file as Windows' own routine works it out, for the checks under
// Wine to hold talmoor-stamp.exe's against:
//   talmoor-pe-checksum FILE...
// prints for each FILE one line "HEADERSUM CHECKSUM" (the CheckSum field as found and the sum
// the routine gives, eight hex digits each); exit status 1 if the routine failed for any FILE.

#include <windows.h>

#include <imagehlp.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    int status = 0;
    for (int index = 1; index < argc; ++index) {
        DWORD headerSum = 0;
        DWORD checkSum = 0;
        if (MapFileAndCheckSumW(argv[index], &headerSum, &checkSum) != CHECKSUM_SUCCESS) {
            std::fwprintf(stderr, L"talmoor-pe-checksum: %ls: the routine failed\n", argv[index]);
            status = 1;
            continue;
        }
        std::printf("%08lX %08lX\n", static_cast<unsigned long>(headerSum),
                    static_cast<unsigned long>(checkSum));
    }
    return status;
}
