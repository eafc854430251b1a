// Holds a file open the way another program might, so that a test can run talmoor-stamp.exe
// on it meanwhile:
//   talmoor-hold-open none|read|all FILE READY RELEASE
// opens FILE for reading and writing with that share mode, creates the file READY once it holds
// it, and lets go when the file RELEASE appears (or after two minutes, so it never lingers).

#include <windows.h>

#include <cstdio>
#include <string_view>

namespace {

bool ShareModeOf(std::wstring_view name, DWORD& sharing) {
    if (name == L"none") {
        sharing = 0;
    } else if (name == L"read") {
        sharing = FILE_SHARE_READ;
    } else if (name == L"all") {
        sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    } else {
        return false;
    }
    return true;
}

bool Exists(const wchar_t* path) {
    return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

bool Touch(const wchar_t* path) {
    HANDLE flag = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    return flag != INVALID_HANDLE_VALUE && ::CloseHandle(flag);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    DWORD sharing = 0;
    if (argc != 5 || !ShareModeOf(argv[1], sharing)) {
        std::fputs("usage: talmoor-hold-open none|read|all FILE READY RELEASE\n", stderr);
        return 2;
    }
    HANDLE held = ::CreateFileW(argv[2], GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "talmoor-hold-open: cannot open the file (error %lu)\n",
                     ::GetLastError());
        return 1;
    }
    if (!Touch(argv[3])) {
        std::fputs("talmoor-hold-open: cannot create the ready flag\n", stderr);
        return 1;
    }
    constexpr int PollMilliseconds = 20;
    constexpr int LongestWait = 120 * 1000 / PollMilliseconds;
    int polls = 0;
    while (!Exists(argv[4]) && polls++ < LongestWait) {
        ::Sleep(PollMilliseconds);
    }
    ::CloseHandle(held);
    return polls > LongestWait ? 3 : 0;
}
