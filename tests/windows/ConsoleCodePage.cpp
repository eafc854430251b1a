// The code page of the console it runs in, so that a test sees whether a program run in that
// console changed it:
//   talmoor-console-code-page [CODE_PAGE]   sets the output code page first when given one,
//                                          then prints the output code page
// Exits 1 without a console, or when the code page cannot be set.

#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fputs("usage: talmoor-console-code-page [CODE_PAGE]\n", stderr);
        return 2;
    }
    if (argc == 2 && !::SetConsoleOutputCP(static_cast<UINT>(std::strtoul(argv[1], nullptr, 10)))) {
        std::fprintf(stderr, "talmoor-console-code-page: cannot set %s (error %lu)\n", argv[1],
                     ::GetLastError());
        return 1;
    }
    const UINT codePage = ::GetConsoleOutputCP();
    std::printf("code page %u\n", codePage);
    return codePage == 0 ? 1 : 0;
}
