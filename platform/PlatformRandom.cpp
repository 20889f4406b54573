#include "platform/PlatformRandom.h"

#include <sys/random.h>

#include <cerrno>

namespace Platform {

bool GetRandomBytes(void* buffer, size_t size)
{
    auto* out = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t n = getrandom(out, size, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        out += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace Platform
