// Loaded into a program under test (LD_PRELOAD): no thread can be started, as
// when a system's limit on threads is reached (pthread_create fails with EAGAIN).

#include <pthread.h>

#include <cerrno>

extern "C" int pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)
{
    return EAGAIN;
}
