#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <memory>
#include <new>

namespace pairsheet::automation {

// Allocator for the value blocks of big loads and saves. A block of a million rows takes hundreds
// of megabytes, and touching that memory page by page in 4 KiB steps costs more than filling it;
// blocks of 2 MiB and more are therefore mapped on their own and offered to the kernel for huge
// pages. Smaller ones come from the ordinary allocator.
template <typename T> class LargeBlockAllocator {
public:
    using value_type = T;

    LargeBlockAllocator() = default;
    template <typename U> LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kHugePage)
            return std::allocator<T>().allocate(n);
        void* block = mmap(nullptr, mappedBytes(bytes), PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            throw std::bad_alloc();
        madvise(block, mappedBytes(bytes), MADV_HUGEPAGE);
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kHugePage)
            std::allocator<T>().deallocate(block, n);
        else
            munmap(block, mappedBytes(bytes));
    }

    template <typename U> bool operator==(const LargeBlockAllocator<U>&) const noexcept {
        return true;
    }

private:
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;
    static std::size_t mappedBytes(std::size_t bytes) {
        return (bytes + kHugePage - 1) / kHugePage * kHugePage;
    }
};

} // namespace pairsheet::automation
