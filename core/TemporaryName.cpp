/*
 * Formats 48 random bits as a fixed-length file name.
 */
#include "TemporaryName.h"

#include <cstdio>
#include <random>

std::string Temporary_Name()
{
    // Each thread seeds its own generator, so no lock is needed.
    thread_local std::mt19937_64 random{std::random_device{}()};
    char name[32];
    std::snprintf(name, sizeof name, ".gridmosa-%012llx.tmp",
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    return name;
}
