// The leaks LeakSanitizer is told to ignore, built into the sanitizer build of the game and of
// every test: caches that system libraries keep for the life of the process by design (the font
// lookup), listed once in tests/lsan.supp. Built in, a clean run exits 0 however it is started,
// not only under ctest's LSAN_OPTIONS. Outside a sanitizer build this file is empty.
#if defined(__SANITIZE_ADDRESS__)
#define TAZZLE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAZZLE_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef TAZZLE_ADDRESS_SANITIZER
#include "LsanSuppressions.h"

extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
    return TAZZLE_LSAN_SUPPRESSIONS;
}
#endif
