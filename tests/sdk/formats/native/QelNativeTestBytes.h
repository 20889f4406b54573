// Hand-made native binary files for the reader tests and the read benchmark: a record tree is
// laid out byte by byte in either byte order, with the header, the header extension, sections with identity fields, their
// identity codes and footers, and optionally encrypted with the file's own key block. The layout
// is written here from the format's description, independently of the file object, so a reader
// fault cannot hide behind the same fault in a writer.
#pragma once

#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeFormat.h"
#include "sdk/object/QelStatus.h"

#include <nettle/twofish.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace QelNativeTest {

using Bytes = std::vector<uint8_t>;

// One value: its type code and payload, already in the file's byte order.
struct Value {
    Bytes bytes;
};

struct Record {
    std::string name;
    std::vector<Value> values;
    std::vector<Record> children;
    bool block = false;

    Record() = default;
    explicit Record(std::string n) : name(std::move(n)) {}
    // A record with values and children; it has a block when it has children or block is set.
    Record(std::string n, std::vector<Value> v, std::vector<Record> c = {}, bool withBlock = false)
        : name(std::move(n)), values(std::move(v)), children(std::move(c)), block(withBlock || !children.empty())
    {
    }
};

class Encoder {
public:
    explicit Encoder(bool bigEndian = false) : mBig(bigEndian) {}
    bool IsBigEndian() const { return mBig; }

    template <typename T> void PutNumber(Bytes& out, T value) const
    {
        uint8_t b[sizeof(T)];
        std::memcpy(b, &value, sizeof b);
        if (mBig)
            for (size_t i = 0; i < sizeof b; ++i) out.push_back(b[sizeof b - 1 - i]);
        else
            out.insert(out.end(), b, b + sizeof b);
    }

    Value Scalar(char code, const void* payload, size_t size) const
    {
        Value v;
        v.bytes.push_back(uint8_t(code));
        const auto* p = static_cast<const uint8_t*>(payload);
        if (mBig)
            for (size_t i = 0; i < size; ++i) v.bytes.push_back(p[size - 1 - i]);
        else
            v.bytes.insert(v.bytes.end(), p, p + size);
        return v;
    }
    Value Char(char c) const { return Scalar('C', &c, 1); }
    Value Byte(int8_t x) const { return Scalar('Z', &x, 1); }
    Value Short(int16_t x) const { return Scalar('Y', &x, 2); }
    Value Int(int32_t x) const { return Scalar('I', &x, 4); }
    Value Long(int64_t x) const { return Scalar('L', &x, 8); }
    Value Float(float x) const { return Scalar('F', &x, 4); }
    Value Double(double x) const { return Scalar('D', &x, 8); }
    Value Text(const std::string& text, char code = 'S') const
    {
        Value v;
        v.bytes.push_back(uint8_t(code));
        PutNumber<uint32_t>(v.bytes, uint32_t(text.size()));
        v.bytes.insert(v.bytes.end(), text.begin(), text.end());
        return v;
    }
    Value Raw(const Bytes& raw) const { return Text(std::string(raw.begin(), raw.end()), 'R'); }

    // An array value: count, encoding and stored length as given, then the stored bytes.
    Value ArrayWith(char code, uint32_t count, uint32_t encoding, uint32_t storedLength, const Bytes& stored) const
    {
        Value v;
        v.bytes.push_back(uint8_t(code));
        PutNumber<uint32_t>(v.bytes, count);
        PutNumber<uint32_t>(v.bytes, encoding);
        PutNumber<uint32_t>(v.bytes, storedLength);
        v.bytes.insert(v.bytes.end(), stored.begin(), stored.end());
        return v;
    }
    // The elements in the file's byte order.
    template <typename T> Bytes Elements(const std::vector<T>& values) const
    {
        Bytes out;
        for (const T& x : values) PutNumber<T>(out, x);
        return out;
    }
    template <typename T> Value Array(char code, const std::vector<T>& values) const
    {
        const Bytes data = Elements(values);
        return ArrayWith(code, uint32_t(values.size()), 0, uint32_t(data.size()), data);
    }
    template <typename T> Value CompressedArray(char code, const std::vector<T>& values, int level = 6) const
    {
        const Bytes stream = Deflate(Elements(values), level);
        return ArrayWith(code, uint32_t(values.size()), 1, uint32_t(stream.size()), stream);
    }

    static Bytes Deflate(const Bytes& data, int level = 6)
    {
        uLongf size = compressBound(uLong(data.size()));
        Bytes out(size);
        compress2(out.data(), &size, data.data(), uLong(data.size()), level);
        out.resize(size);
        return out;
    }

    // Record tree to bytes, every EndOffset an absolute offset from base.
    void Write(Bytes& out, const Record& r) const
    {
        const size_t start = out.size();
        uint32_t valueBytes = 0;
        for (const Value& v : r.values) valueBytes += uint32_t(v.bytes.size());
        PutNumber<uint32_t>(out, 0);
        PutNumber<uint32_t>(out, uint32_t(r.values.size()));
        PutNumber<uint32_t>(out, valueBytes);
        out.push_back(uint8_t(r.name.size()));
        out.insert(out.end(), r.name.begin(), r.name.end());
        for (const Value& v : r.values) out.insert(out.end(), v.bytes.begin(), v.bytes.end());
        if (r.block || !r.children.empty()) {
            for (const Record& c : r.children) Write(out, c);
            NullRecord(out);
        }
        Patch32(out, start, uint32_t(out.size()));
    }

    static void NullRecord(Bytes& out) { out.insert(out.end(), 13, 0); }

    void Patch32(Bytes& out, size_t at, uint32_t value) const
    {
        Bytes b;
        PutNumber<uint32_t>(b, value);
        std::memcpy(out.data() + at, b.data(), 4);
    }

private:
    bool mBig;
};

// A whole file: header, header extension, sections.
struct FileSpec {
    bool bigEndian = false;
    bool encrypted = false;
    int headerVersion = 7400;       // in the 27-byte header
    int extensionVersion = 7400;    // "QELVersion"; < 0 leaves the field out
    int headerExtensionVersion = 1003;
    bool headerExtension = true;
    std::string magic = QelNativeFormat::kMagic;
    std::vector<Record> extensionExtras; // further fields of the header extension
    std::string creationTime = "2014-05-30 08:07:06:345";
    bool identity = true;                // identity fields and code in every section
    std::vector<std::vector<Record>> sections{{}};
    std::vector<int> sectionVersions;    // footer versions; the file version when missing
};

// The identity code and file id for a creation time text, through the file object's own mixing.
inline void Identity(const std::string& creationTime, uint8_t fileId[16], uint8_t code[16])
{
    QelStatus status;
    QelNativeFile file(&status);
    file.SetCreationTimeText(creationTime.c_str());
    const QelString text = file.GetIdentityTimeText();
    uint8_t data[16] = {};
    std::memcpy(data, text.Buffer(), text.Length() < 16 ? text.Length() : 16);
    std::memcpy(fileId, QelNativeFormat::kIdentityTable1, 16);
    QelNativeFile::MixIdentityForward(fileId, data);
    file.ComputeFooterCode(code);
}

inline Bytes KeyBlock()
{
    Bytes block(QelNativeFormat::kKeyBlockSize);
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 37 + 11);
    return block;
}

// Enciphers every whole 16-byte block from base on, padding the last one with zeros.
inline void Encrypt(Bytes& file, size_t base, const uint8_t key[16])
{
    twofish_ctx context;
    twofish_set_key(&context, 16, key);
    while ((file.size() - base) % 16) file.push_back(0);
    for (size_t at = base; at < file.size(); at += 16) twofish_encrypt(&context, 16, file.data() + at, file.data() + at);
}

inline Bytes Build(const FileSpec& spec)
{
    const Encoder e(spec.bigEndian);
    Bytes out(spec.magic.begin(), spec.magic.end());
    out.resize(20, ' ');
    out.push_back(0);
    out.push_back(0x1A);
    out.push_back(spec.bigEndian ? 1 : 0);
    e.PutNumber<int32_t>(out, spec.headerVersion);

    if (spec.headerExtension) {
        Record ext("QELHeaderExtension");
        ext.block = true;
        Record h("QELHeaderVersion");
        h.values.push_back(e.Int(spec.headerExtensionVersion));
        ext.children.push_back(h);
        if (spec.extensionVersion >= 0) {
            Record v("QELVersion");
            v.values.push_back(e.Int(spec.extensionVersion));
            ext.children.push_back(v);
        }
        Record enc("EncryptionType");
        enc.values.push_back(e.Int(spec.encrypted ? 1 : 0));
        ext.children.push_back(enc);
        for (const Record& r : spec.extensionExtras) ext.children.push_back(r);
        e.Write(out, ext);
    }
    size_t base = 0;
    uint8_t key[16] = {};
    if (spec.encrypted) {
        Encoder::NullRecord(out);
        const Bytes block = KeyBlock();
        out.insert(out.end(), block.begin(), block.end());
        std::memcpy(key, block.data() + QelNativeFormat::kKeyOffset, 16);
        base = out.size();
    }

    uint8_t fileId[16];
    uint8_t code[16];
    Identity(spec.creationTime, fileId, code);
    for (size_t i = 0; i < spec.sections.size(); ++i) {
        const size_t start = out.size();
        if (spec.identity) {
            Record id("FileId");
            id.values.push_back(e.Raw(Bytes(fileId, fileId + 16)));
            Record time("CreationTime");
            time.values.push_back(e.Text(spec.creationTime));
            Record creator("Creator");
            creator.values.push_back(e.Text(QelNativeFile::GetCreatorText(true)));
            for (const Record* r : {&id, &time, &creator}) e.Write(out, *r);
        }
        for (const Record& r : spec.sections[i]) e.Write(out, r);
        Encoder::NullRecord(out);
        if (spec.identity) out.insert(out.end(), code, code + 16);
        const size_t pad = 16 - out.size() % 16;
        out.insert(out.end(), pad, 0);
        const size_t footer = out.size();
        e.PutNumber<uint32_t>(out, i == 0 ? 0 : uint32_t(footer - start));
        const int version = i < spec.sectionVersions.size() ? spec.sectionVersions[i] : spec.extensionVersion;
        e.PutNumber<int32_t>(out, version);
        out.insert(out.end(), 120, 0);
        out.insert(out.end(), QelNativeFormat::kFooterSignature, QelNativeFormat::kFooterSignature + 16);
    }
    if (spec.encrypted) Encrypt(out, base, key);
    return out;
}

} // namespace QelNativeTest

