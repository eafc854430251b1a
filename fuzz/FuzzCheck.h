#pragma once
// What the fuzz targets share: a property that fails stops the run with its name, which libFuzzer
// then reports with the input that broke it.

#include <cstdio>
#include <cstdlib>

inline void Require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}
