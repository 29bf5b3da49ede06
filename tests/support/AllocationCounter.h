#pragma once

/** Counts heap allocations made by the current thread while a scope is alive: operator new in all
    its forms and the C allocator. Not available under sanitizers, which own the allocator. */
class AllocationScope
{
public:
    AllocationScope();
    ~AllocationScope();
    AllocationScope (const AllocationScope&) = delete;
    AllocationScope& operator= (const AllocationScope&) = delete;

    int allocations() const noexcept;

    /** False in builds where allocations cannot be counted. */
    static bool isAvailable() noexcept;

private:
    int startCount;
};
