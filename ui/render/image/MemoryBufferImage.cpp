#include "ui/render/image/MemoryBufferImage.h"

#include "ui/kernel/File.h"
#include "ui/render/image/Texture.h"
#include "ui/render/image/TextureManager.h"

namespace Vantorium::Render {

namespace {

// Keeps a file's bytes no larger than this: beyond it nothing the readers accept would fit.
constexpr uint64_t MaxBufferedBytes = uint64_t(1) << 31;

} // namespace

MemoryBufferImage::MemoryBufferImage(uint32_t format, ImageSize size, uint32_t use, ImageUpdateSync* sync, File* file,
                                     int64_t dataStart, uint64_t length)
    : Image(sync), Format(format), Size(size), Use(use)
{
    bool ok = false;
    if (file) {
        if (length == 0) {
            const int64_t total = file->LGetLength();
            length = total > dataStart ? uint64_t(total - dataStart) : 0;
        }
        if (length && length < MaxBufferedBytes && Bytes.Resize(size_t(length)) &&
            file->LSeek(dataStart, File::Seek_Set) == dataStart &&
            file->Read(Bytes.GetData(), int32_t(length)) == int32_t(length)) {
            Path = String(file->GetFilePath());
            ok = true;
        }
    }
    if (!ok) {
        Format = 0;
        Bytes.Clear();
    }
}

Texture* MemoryBufferImage::GetTexture(TextureManager* manager)
{
    Texture* current = pTexture.load();
    if (current && current->GetManager() == manager) return current;
    if (!manager) return nullptr;
    DropTexture();
    Texture* made = manager->CreateTexture(Format, 1, Size.Width, Size.Height, Use, this);
    ReplaceTexture(made);
    return made;
}

} // namespace Vantorium::Render
