#pragma once

#include <cstddef>

namespace Pages {

// Buffers from this size on are worth preparing.
constexpr std::size_t kLarge = std::size_t(4) << 20;

// Asks for the whole pages within [data, data + size) at once, in large
// pages where the system gives them: filled page by page, a fresh buffer of
// a large table file costs about as much in page faults as the work on it.
// Only a hint; nothing changes when the system declines.
void prepare(void *data, std::size_t size);

} // namespace Pages
