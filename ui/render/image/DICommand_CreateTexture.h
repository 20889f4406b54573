// DICommand_CreateTexture: makes the destination's texture and render target on the render thread.
#pragma once

#include "ui/render/image/DICommand.h"

namespace Vantorium::Render {

class DICommand_CreateTexture : public DICommandImpl<DICommand_CreateTexture> {
public:
    static constexpr uint32_t Kind = DIKind_CreateTexture;
    static constexpr uint32_t StaticFlags = 0;

    using DICommandImpl::DICommandImpl;
    void ExecuteGPU(const DICommandContext& context) override;
};

} // namespace Vantorium::Render
