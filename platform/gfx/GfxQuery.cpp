// Event queries over GL fence syncs.
#include "platform/gfx/GfxQuery.h"
#include "platform/gfx/GfxInternal.h"

#include <cstring>

namespace Platform::Gfx {

using namespace Detail;

Result Device::CreateQuery(const QueryDesc& desc, Query** query)
{
    if (!query) return Result::InvalidArg;
    *query = nullptr;
    if (desc.query != QueryType::Event) return Result::Unsupported;
    auto* q = new (std::nothrow) Query(this, desc);
    if (!q) return Result::OutOfMemory;
    *query = q;
    return Result::Ok;
}

Query::~Query()
{
    if (mSync) glDeleteSync(static_cast<GLsync>(mSync));
}

void DeviceContext::End(Query* query)
{
    if (!query) return;
    mDevice->MakeCurrent();
    if (query->mSync) glDeleteSync(static_cast<GLsync>(query->mSync));
    query->mSync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    query->mSignalled = false;
}

Result DeviceContext::GetData(Query* query, void* data, uint32_t size, uint32_t flags)
{
    if (!query || (data && size < sizeof(uint32_t))) return Result::InvalidArg;
    if (!query->mSync) return Result::InvalidCall;
    if (!query->mSignalled) {
        mDevice->MakeCurrent();
        const GLbitfield wait = (flags & AsyncGetDataDoNotFlush) ? 0 : GL_SYNC_FLUSH_COMMANDS_BIT;
        const GLenum r = glClientWaitSync(static_cast<GLsync>(query->mSync), wait, 0);
        if (r == GL_WAIT_FAILED) return Result::DeviceFailure;
        query->mSignalled = r == GL_ALREADY_SIGNALED || r == GL_CONDITION_SATISFIED;
    }
    if (data) {
        const uint32_t v = query->mSignalled ? 1 : 0;
        std::memcpy(data, &v, sizeof v);
    }
    return Result::Ok;
}

} // namespace Platform::Gfx
