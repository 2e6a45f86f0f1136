// Counts heap allocations and mutex locks made by the thread that armed the counter: malloc and
// friends (operator new ends there too) and pthread_mutex_lock are interposed for this test
// program only.
#include "AllocationCounter.h"

#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>

// The allocator entry points of glibc itself. The replacements below forward to these rather than
// look the originals up with dlsym, which may allocate and so call back into them.
extern "C" void* __libc_malloc (size_t);
extern "C" void __libc_free (void*);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);

namespace realtime
{
namespace
{
// Kept per thread, so what other threads allocate while the work runs is not counted.
thread_local bool armed = false;
thread_local int allocations = 0, frees = 0, locks = 0;

void countAllocation() noexcept
{
    if (armed)
        ++allocations;
}
} // namespace

// Zeroes the counts before arming and disarms before reading them. Calls must not nest: an inner
// one would reset the outer one's counts and disarm it.
Counts count (const std::function<void()>& work)
{
    allocations = frees = locks = 0;
    armed = true;
    work();
    armed = false;
    return { allocations, frees, locks };
}
} // namespace realtime

extern "C"
{
void* malloc (size_t size)
{
    realtime::countAllocation();
    return __libc_malloc (size);
}

// Freeing null releases nothing, so it is passed on uncounted.
void free (void* pointer)
{
    if (realtime::armed && pointer != nullptr)
        ++realtime::frees;
    __libc_free (pointer);
}

void* calloc (size_t count, size_t size)
{
    realtime::countAllocation();
    return __libc_calloc (count, size);
}

// Counts as one allocation whether the block moves or stays in place, and adds nothing to frees
// here.
void* realloc (void* pointer, size_t size)
{
    realtime::countAllocation();
    return __libc_realloc (pointer, size);
}

void* memalign (size_t alignment, size_t size)
{
    realtime::countAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    realtime::countAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    realtime::countAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : 12 /* ENOMEM */;
}

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    // RTLD_NEXT finds the library function that this definition hides; the static keeps the
    // result, so the lookup is done once.
    static const auto real = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    if (realtime::armed)
        ++realtime::locks;
    return real (mutex);
}
}
