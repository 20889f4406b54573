// Address space and page mapping: ranges are reserved without memory behind them, pages inside a
// reservation are committed (readable and writable, zero-filled on first touch) and decommitted
// (their memory returned, the addresses kept reserved). Addresses and sizes are multiples of
// PageSize.
#pragma once

#include <cstddef>

namespace Platform {

// The system page size, a power of two.
size_t PageSize();

// Null when the range cannot be reserved.
void* ReserveAddressSpace(size_t size);
// Releases a whole reservation (committed pages included).
bool ReleaseAddressSpace(void* address, size_t size);

// Makes the pages usable; returns address, or null when they cannot be committed.
void* CommitPages(void* address, size_t size);
// Returns the pages' memory; later use of them faults until they are committed again.
bool DecommitPages(void* address, size_t size);

// The unit in which MapPages hands out address space, a power of two and a multiple of PageSize.
// Linux maps page by page; 64 KiB keeps a growing heap from asking the system for every 4 KiB.
size_t AllocationGranularity();

// A new readable, writable, zero-filled mapping of size bytes (a multiple of AllocationGranularity),
// committed at once; null when the system refuses.
void* MapPages(size_t size);
// Returns a range that MapPages handed out, whole or a run of whole neighbouring mappings.
bool UnmapPages(void* address, size_t size);

} // namespace Platform
