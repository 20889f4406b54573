// Random bytes from the system's generator (getrandom), for keys and other values nobody may guess.
#pragma once

#include <cstddef>

namespace Platform {

// Fills the buffer; false when the system could not supply the bytes.
bool GetRandomBytes(void* buffer, size_t size);

} // namespace Platform
