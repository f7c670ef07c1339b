#pragma once

#include <cstddef>
#include <new>

namespace Pages {

// Buffers from this size on are worth preparing.
constexpr std::size_t kLarge = std::size_t(4) << 20;
// Arrays from this size on get pages of their own (allocate()).
constexpr std::size_t kOwnPages = std::size_t(128) << 10;

// Asks for the whole pages within [data, data + size) at once, in large
// pages where the system gives them: filled page by page, a fresh buffer of
// a large table file costs about as much in page faults as the work on it.
// Only a hint; nothing changes when the system declines.
void prepare(void *data, std::size_t size);

// Faults in the whole pages within [data, data + size) in one call, for
// memory about to be written from start to end (a page at a time that costs
// a trap each). Only a hint.
void populate(void *data, std::size_t size);

// Memory for an array about to be filled: from kOwnPages bytes on whole
// pages of its own, prepared at once (from 2 MB on aligned to large pages),
// below that the heap. A table loaded into a fresh process would otherwise
// fault in its columns and texts one small page at a time. Throws
// std::bad_alloc as new does.
void *allocate(std::size_t bytes);
// Gives back what allocate(bytes) gave, with the same bytes.
void release(void *data, std::size_t bytes) noexcept;

struct Release
{
    std::size_t bytes = 0;
    void operator()(void *data) const noexcept { release(data, bytes); }
};

} // namespace Pages
