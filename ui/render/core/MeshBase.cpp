#include "ui/render/core/MeshBase.h"

#include "ui/render/core/MeshProvider.h"
#include "ui/render/core/Scale9GridData.h"

namespace Vantorium::Render {

MeshBase::MeshBase(Renderer2DImpl* renderer, MeshProvider* provider, const Matrix2x4& viewMatrix, float morphRatio,
                   uint32_t layer, uint32_t meshGenFlags)
    : pRenderer(renderer), pProvider(provider), ViewMatrix(viewMatrix), MorphRatio(morphRatio), Layer(layer),
      MeshGenFlags(meshGenFlags)
{
    if (pProvider) pProvider->AddRef();
}

MeshBase::~MeshBase()
{
    if (pScale9) pScale9->Release();
    DropProvider();
}

void MeshBase::SetScale9Data(Scale9GridData* data)
{
    if (data) data->AddRef();
    if (pScale9) pScale9->Release();
    pScale9 = data;
}

void MeshBase::DropProvider()
{
    MeshProvider* provider = pProvider;
    pProvider = nullptr;
    if (provider) provider->Release();
}

} // namespace Vantorium::Render
