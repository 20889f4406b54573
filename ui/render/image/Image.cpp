#include "ui/render/image/Image.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/render/image/ImageUpdateSync.h"
#include "ui/render/image/SubImage.h"
#include "ui/render/image/Texture.h"

namespace Vantorium::Render {

Image::~Image()
{
    DropTexture();
    if (pMatrix) GlobalHeap->Free(pMatrix);
}

void Image::ReplaceTexture(Texture* texture)
{
    if (Texture* old = pTexture.exchange(texture)) {
        // The texture no longer belongs to this image: it must not reach back to it.
        if (old->GetImage() == this) old->DetachImage();
        old->Release();
    }
}

void Image::DropTexture() { ReplaceTexture(nullptr); }

SubImage* Image::MakeSubImage(const ImageRect& rect, MemoryHeap* heap)
{
    return heap ? new (heap) SubImage(this, rect) : new SubImage(this, rect);
}

bool Image::StoreMatrix(const Matrix2x4& m, MemoryHeap* heap)
{
    if (!pMatrix) {
        const AllocLabel label(3);
        void* block = heap ? heap->Alloc(32, 16, &label) : GlobalHeap->AllocInOwnerHeap(this, 32, 16, &label);
        if (!block) return false;
        pMatrix = new (block) Matrix2x4();
    }
    *pMatrix = m;
    return true;
}

void Image::SetImageMatrix(const Matrix2x4& m, MemoryHeap* heap)
{
    Matrix2x4 inverse;
    inverse.SetInverse(m);
    StoreMatrix(inverse, heap);
}

void Image::GetImageMatrix(Matrix2x4* out) const
{
    if (pMatrix)
        out->SetInverse(*pMatrix);
    else
        *out = Matrix2x4();
}

void Image::SetImageMatrixInverse(const Matrix2x4& m, MemoryHeap* heap) { StoreMatrix(m, heap); }

void Image::GetImageMatrixInverse(Matrix2x4* out) const { *out = pMatrix ? *pMatrix : Matrix2x4(); }

bool Image::MapPixels(ImageData&, unsigned, unsigned) { return false; }

bool Image::QueueCommand(ThreadCommand* command)
{
    if (!pUpdateSync) return false;
    pUpdateSync->QueueCommand(command);
    return true;
}

bool Image::QueueTextureUpdate()
{
    if (!pUpdateSync) return false;
    pUpdateSync->QueueImageUpdate(this);
    return true;
}

Texture* Image::GetTexture(TextureManager*) { return pTexture.load(); }

namespace {

// Moves the translation by the bounds origin through the matrix's linear part.
void AbsorbOrigin(Matrix2x4* m, const ImageRect& bounds)
{
    const float x1 = float(bounds.X1), y1 = float(bounds.Y1);
    m->M[0][3] += x1 * m->M[0][0] + y1 * m->M[0][1];
    m->M[1][3] += x1 * m->M[1][0] + y1 * m->M[1][1];
}

} // namespace

void Image::ComputeTextureMatrix(Matrix2x4* out, TextureManager* manager)
{
    Texture* texture = GetTexture(manager);
    if (!texture) {
        *out = Matrix2x4();
        return;
    }
    Matrix2x4 coordinates;
    texture->GetCoordinateMatrix(&coordinates);
    if (pMatrix)
        out->SetToProduct(*pMatrix, coordinates);
    else
        *out = coordinates;
    AbsorbOrigin(out, GetBounds());
}

void Image::ComputeNormalizedTextureMatrix(Matrix2x4* out, TextureManager* manager)
{
    const ImageRect bounds = GetBounds();
    if (Texture* texture = GetTexture(manager)) {
        texture->GetCoordinateMatrix(out);
        AbsorbOrigin(out, bounds);
    } else {
        *out = Matrix2x4();
    }
    const float w = float(bounds.X2 - bounds.X1), h = float(bounds.Y2 - bounds.Y1);
    out->M[0][0] *= w, out->M[1][0] *= w;
    out->M[0][1] *= h, out->M[1][1] *= h;
    out->M[0][2] = out->M[1][2] = 0;
}

void Image::OnTextureLost(unsigned reason)
{
    if (reason == 0) DropTexture();
}

} // namespace Vantorium::Render
