#pragma once
// A test that cannot run on this machine (a tool or a privilege is missing)
// is skipped where a developer runs the tests, and fails in CI (CI=true),
// where every test must run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

inline bool Every_Test_Must_Run()
{
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

#define SKIP_WHERE_IT_CANNOT_RUN(reason)                                                           \
    do {                                                                                           \
        if (Every_Test_Must_Run())                                                                 \
            GTEST_FAIL() << (reason) << " (CI=true: every test must run)";                         \
        GTEST_SKIP() << (reason);                                                                  \
    } while (0)
