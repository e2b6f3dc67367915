#pragma once

// What a fuzzer does when a reference check fails: stop loudly, so that libFuzzer keeps the input
// and a regression run fails.
#include <cstdio>
#include <cstdlib>

#define QOR_FUZZ_CHECK(condition)                                                                  \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);   \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
