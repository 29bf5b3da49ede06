/*
 * Counts the heap allocations each thread makes while an AllocationScope is alive, by replacing
 * the global operator new and delete and, outside Windows, the C allocator's entry points with
 * versions that call noteAllocation and then hand the request to the C library. A scope only arms
 * the thread's counter and reads it back: every counting hook goes through noteAllocation, and the
 * release hooks count nothing. Sanitizer builds define none of these replacements, and isAvailable
 * then returns false.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 // Sanitizers replace the allocator themselves, so counting is turned off here rather than
 // clashing with theirs.
 #define VESK_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define VESK_COUNT_ALLOCATIONS 0
 #endif
#endif
#ifndef VESK_COUNT_ALLOCATIONS
 #define VESK_COUNT_ALLOCATIONS 1
#endif

namespace
{
// Both are thread_local, so a scope never sees another thread's allocations. armedScopes is a
// nesting depth, and the count rises only while it is above zero.
thread_local int armedScopes = 0;
thread_local int allocationCount = 0;

inline void noteAllocation() noexcept
{
    if (armedScopes > 0)
        ++allocationCount;
}
} // namespace

// Nested scopes share one counter: if an outer scope starts at 3 and an inner one at 5, two more
// allocations make the inner report 2 and the outer 4.
AllocationScope::AllocationScope() : startCount (allocationCount) { ++armedScopes; }
AllocationScope::~AllocationScope() { --armedScopes; }
int AllocationScope::allocations() const noexcept { return allocationCount - startCount; }
bool AllocationScope::isAvailable() noexcept { return VESK_COUNT_ALLOCATIONS != 0; }

#if VESK_COUNT_ALLOCATIONS
 #if defined(_WIN32)
// Windows' C library cannot be stood in for: there only operator new is counted (the Linux build
// counts the C allocator too). Aligned blocks come from _aligned_malloc and must go back to
// _aligned_free.
namespace
{
// Aligned blocks get their own release function because _aligned_malloc blocks may only be given
// back through _aligned_free.
void* allocate (size_t size) noexcept { return std::malloc (size); }
void* allocateAligned (size_t alignment, size_t size) noexcept { return _aligned_malloc (size, alignment); }
void release (void* p) noexcept { std::free (p); }
void releaseAligned (void* p) noexcept { _aligned_free (p); }
} // namespace
 #else
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);

// Defining malloc here takes the place of the C library's own. Forwarding to __libc_malloc rather
// than calling malloc keeps the call from coming back into this function.
void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

// Every realloc counts as one allocation, whether it grows, shrinks or starts from null.
void* realloc (void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}

// Unlike the others, this returns a status code and writes the block through result.
int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : 12; // ENOMEM
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* memalign (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}
}

namespace
{
// These call the __libc_ functions directly, so operator new, which counts once itself, is not
// counted a second time by the replaced malloc.
void* allocate (size_t size) noexcept { return __libc_malloc (size); }
void* allocateAligned (size_t alignment, size_t size) noexcept { return __libc_memalign (alignment, size); }
void release (void* p) noexcept { std::free (p); }
// Blocks from __libc_memalign go back through plain free.
void releaseAligned (void* p) noexcept { std::free (p); }
} // namespace
 #endif

namespace
{
void* allocateOrThrow (std::size_t size)
{
    noteAllocation();
    // A zero-size request still takes one byte, so that new returns a usable non-null pointer
    // instead of throwing on a null from malloc(0).
    if (void* p = allocate (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    if (void* p = allocateAligned (static_cast<size_t> (alignment), size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
// The nothrow forms return null when the allocation fails instead of throwing bad_alloc.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { noteAllocation(); return allocate (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { noteAllocation(); return allocate (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
// Releases are never counted; the scopes only measure how many allocations are made.
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { releaseAligned (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { releaseAligned (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { releaseAligned (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { releaseAligned (p); }
#endif
