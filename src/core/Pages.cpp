/*
 * Hands out large blocks as anonymous private mappings and smaller ones from operator new, with
 * kOwnPages as the dividing size. A block of 2 MiB or more is mapped with 2 MiB extra, trimmed to
 * start on a 2 MiB boundary, then advised to use huge pages and, where the header defines it, to
 * be pre-faulted for writing. release needs the same byte count as allocate to find the mapping's
 * length.
 */
#include "core/Pages.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace Pages {

namespace {

constexpr std::size_t kHuge = std::size_t(2) << 20;

std::size_t pageSize()
{
    static const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    return page;
}

std::size_t roundUp(std::size_t n, std::size_t to)
{
    return (n + to - 1) / to * to;
}

// The length of the mapping allocate() made for bytes.
std::size_t mappedLength(std::size_t bytes)
{
    // Example with 4 KiB pages: 10 KiB maps 12 KiB, 3 MiB maps 4 MiB.
    return bytes >= kHuge ? roundUp(bytes, kHuge) : roundUp(bytes, pageSize());
}

} // namespace

void prepare(void *data, std::size_t size)
{
    const auto page = std::uintptr_t(pageSize());
    // Start rounded up and end rounded down, so madvise sees only whole pages inside the block.
    const std::uintptr_t begin = (std::uintptr_t(data) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + size) & ~(page - 1);
    if (end <= begin)
        return;
    madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
}

void populate(void *data, std::size_t size)
{
#ifdef MADV_POPULATE_WRITE
    if (size < 4 * pageSize())
        return; // a few pages fault in as cheaply as the call costs
    const auto page = std::uintptr_t(pageSize());
    const std::uintptr_t begin = (std::uintptr_t(data) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + size) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

void *allocate(std::size_t bytes)
{
    if (bytes < kOwnPages)
        return ::operator new(bytes);
    const std::size_t length = mappedLength(bytes);
    // room to start on a large page's boundary, the rest given back
    const std::size_t slack = length >= kHuge ? kHuge : 0;
    void *m = mmap(nullptr, length + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED)
        throw std::bad_alloc();
    auto *raw = static_cast<char *>(m);
    char *start = raw;
    if (slack) {
        // Unmaps the part before the aligned start and the part after its length, leaving exactly
        // length bytes mapped.
        start = reinterpret_cast<char *>(roundUp(std::uintptr_t(raw), kHuge));
        if (start > raw)
            munmap(raw, std::size_t(start - raw));
        if (raw + length + slack > start + length)
            munmap(start + length, std::size_t(raw + length + slack - (start + length)));
    }
    prepare(start, length);
    return start;
}

void release(void *data, std::size_t bytes) noexcept
{
    if (!data)
        return;
    // bytes decides the path, so it must equal the size given to allocate.
    if (bytes < kOwnPages)
        ::operator delete(data);
    else
        munmap(data, mappedLength(bytes));
}

} // namespace Pages
