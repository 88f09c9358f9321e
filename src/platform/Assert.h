#pragma once
// RCSIM_ASSERT guards programmer errors; it is active in the test build and
// never replaces the handling of bad input.

#include <cstdio>
#include <cstdlib>

#if defined(RCSIM_ASSERTS)
#define RCSIM_ASSERT(cond)                                                                   \
    do {                                                                                     \
        if (!(cond)) {                                                                       \
            std::fprintf(stderr, "%s:%d: assertion failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (false)
#else
#define RCSIM_ASSERT(cond) ((void)sizeof(cond))
#endif
