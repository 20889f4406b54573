#include "sdk/formats/cache/alembic/archive/OgawaFile.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelFileUtils.h"

#include <cstring>

namespace Alembic::Ogawa {

namespace {

// Archives are read where they lie; the bound only keeps a name from naming a device.
constexpr int64_t kMaxArchiveBytes = int64_t(1) << 46;

// Headers, small samples and the sizes in front of every block are read through one cached
// window, so walking an archive costs few system calls; large reads go straight to the file.
class FileSource : public Source {
public:
    bool Open(const char* path)
    {
        if (!mFile.OpenRegular(path, true, kMaxArchiveBytes)) return false;
        const int64_t size = mFile.GetSize();
        if (size < 0) return false;
        mSize = uint64_t(size);
        return true;
    }
    uint64_t Size() const override { return mSize; }
    bool Read(uint64_t offset, void* out, uint64_t size) override
    {
        if (offset > mSize || size > mSize - offset) return false;
        if (size == 0) return true;
        if (size > kWindow / 4) return ReadFile(offset, out, size);
        if (offset < mWindowStart || offset + size > mWindowStart + mWindow.size()) {
            const uint64_t start = offset & ~uint64_t(4095);
            const uint64_t length = mSize - start < kWindow ? mSize - start : kWindow;
            mWindow.resize(size_t(length));
            if (!ReadFile(start, mWindow.data(), length)) {
                mWindow.clear();
                return false;
            }
            mWindowStart = start;
        }
        std::memcpy(out, mWindow.data() + (offset - mWindowStart), size_t(size));
        return true;
    }

private:
    static constexpr uint64_t kWindow = 64 * 1024;

    bool ReadFile(uint64_t offset, void* out, uint64_t size)
    {
        if (offset != mPosition) mFile.Seek(int64_t(offset), SEEK_SET);
        const size_t got = mFile.Read(out, size_t(size));
        mPosition = got == size ? offset + size : UINT64_MAX;
        return got == size;
    }

    QelFile mFile;
    uint64_t mSize = 0;
    uint64_t mPosition = 0;
    std::vector<uint8_t> mWindow;
    uint64_t mWindowStart = 0;
};

class MemorySource : public Source {
public:
    MemorySource(const void* bytes, size_t size)
        : mBytes(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size)
    {
    }
    uint64_t Size() const override { return mBytes.size(); }
    bool Read(uint64_t offset, void* out, uint64_t size) override
    {
        if (offset > mBytes.size() || size > mBytes.size() - offset) return false;
        if (size) std::memcpy(out, mBytes.data() + offset, size_t(size));
        return true;
    }

private:
    std::vector<uint8_t> mBytes;
};

uint64_t Load64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

} // namespace

std::shared_ptr<Source> Source::OpenFile(const char* path)
{
    if (!path || !*path) return nullptr;
    auto source = std::make_shared<FileSource>();
    if (!source->Open(path)) return nullptr;
    return source;
}

std::shared_ptr<Source> Source::FromMemory(const void* bytes, size_t size)
{
    if (!bytes && size) return nullptr;
    return std::make_shared<MemorySource>(bytes, size);
}

bool File::Open(std::shared_ptr<Source> source)
{
    mSource.reset();
    if (!source || source->Size() < 16) return false;
    uint8_t header[16];
    if (!source->Read(0, header, 16)) return false;
    // An unfrozen file was never finished by its writer: its groups may point anywhere.
    if (std::memcmp(header, "Ogawa", 5) != 0 || header[5] != 0xff || header[6] != 0 || header[7] != 1) return false;
    const uint64_t root = Load64(header + 8);
    if (IsData(root)) return false;
    mSize = source->Size();
    mSource = std::move(source);
    mRoot = root;
    return true;
}

bool File::ReadGroup(uint64_t word, std::vector<uint64_t>& children) const
{
    children.clear();
    if (!mSource || IsData(word)) return false;
    if (word == kEmptyGroup) return true;
    const uint64_t offset = word;
    uint8_t bytes[8];
    if (offset > mSize || mSize - offset < 8 || !mSource->Read(offset, bytes, 8)) return false;
    const uint64_t count = Load64(bytes);
    if (count > (mSize - offset - 8) / 8) return false;
    std::vector<uint8_t> raw(size_t(count) * 8);
    if (count && !mSource->Read(offset + 8, raw.data(), count * 8)) return false;
    children.resize(size_t(count));
    for (size_t i = 0; i < children.size(); ++i) children[i] = Load64(raw.data() + i * 8);
    return true;
}

bool File::DataSize(uint64_t word, uint64_t& size) const
{
    size = 0;
    if (!mSource || !IsData(word)) return false;
    const uint64_t offset = OffsetOf(word);
    if (offset == 0) return true;
    uint8_t bytes[8];
    if (offset > mSize || mSize - offset < 8 || !mSource->Read(offset, bytes, 8)) return false;
    size = Load64(bytes);
    if (size > mSize - offset - 8) {
        size = 0;
        return false;
    }
    return true;
}

bool File::ReadData(uint64_t word, uint64_t skip, void* out, uint64_t size) const
{
    uint64_t total = 0;
    if (!DataSize(word, total)) return false;
    if (skip > total || size > total - skip) return false;
    if (size == 0) return true;
    return mSource->Read(OffsetOf(word) + 8 + skip, out, size);
}

bool File::ReadAll(uint64_t word, std::vector<uint8_t>& out, uint64_t limit) const
{
    out.clear();
    uint64_t size = 0;
    if (!DataSize(word, size) || size > limit) return false;
    out.resize(size_t(size));
    return ReadData(word, 0, out.data(), size);
}

} // namespace Alembic::Ogawa
