/*
 * Checks that the core count follows the calling thread's affinity mask: it is compared with the
 * hardware's count, then on Linux with masks narrowed to one and two processors.
 */
#include "engine/Cores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

TEST(CoresTest, CountsOnlyTheProcessorsTheThreadMayRunOn) {
    const unsigned all = engine::UsableCores();
    EXPECT_GE(all, 1u);
    EXPECT_LE(all, std::max(1u, std::thread::hardware_concurrency()));
#if defined(__linux__)
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(sched_getaffinity(0, sizeof(before), &before), 0);
    // The processors come from the thread's own mask, since processor 0 may already be barred to
    // it.
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &before)) ++first;
    ASSERT_LT(first, CPU_SETSIZE);
    // Narrowed to one processor, and then to two where there are two, as taskset would.
    int second = first + 1;
    while (second < CPU_SETSIZE && !CPU_ISSET(second, &before)) ++second;
    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    CPU_SET(first, &narrowed);
    ASSERT_EQ(sched_setaffinity(0, sizeof(narrowed), &narrowed), 0);
    EXPECT_EQ(engine::UsableCores(), 1u);
    if (second < CPU_SETSIZE) {
        CPU_SET(second, &narrowed);
        ASSERT_EQ(sched_setaffinity(0, sizeof(narrowed), &narrowed), 0);
        EXPECT_EQ(engine::UsableCores(), 2u);
    }
    // The mask outlasts the test, so it is put back; the count must then return to its first
    // value.
    ASSERT_EQ(sched_setaffinity(0, sizeof(before), &before), 0);
    EXPECT_EQ(engine::UsableCores(), all);
#endif
}

}  // namespace
