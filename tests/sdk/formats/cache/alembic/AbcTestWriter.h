// A small writer of Ogawa-layout archives for the tests: objects with properties and samples are
// described as plain records and laid out byte by byte (groups after their children, headers
// with the smallest size hint that fits, metadata shared through the archive's table).
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace AbcTest {

enum Pod : uint8_t {
    kBool = 0,
    kUint8 = 1,
    kInt32 = 6,
    kUint32 = 5,
    kFloat32 = 10,
    kFloat64 = 11,
    kString = 12,
    kWstring = 13
};

using Bytes = std::vector<uint8_t>;

struct Property {
    std::string name;
    int kind = 0; // 0 compound, 1 scalar, 2 array
    uint8_t pod = 0;
    uint8_t extent = 1;
    std::string metaData;
    uint32_t sampling = 0;
    std::vector<Bytes> samples;                   // every sample's values, in order
    std::vector<std::vector<uint64_t>> dims;      // array samples: a stored shape (empty: one rank)
    std::vector<Property> children;               // compounds
};

struct Object {
    std::string name;
    std::string metaData;
    std::vector<Property> properties;
    std::vector<Object> children;
};

struct Sampling {
    double timePerCycle = 1.0;
    std::vector<double> times{0.0};
};

struct Archive {
    std::string metaData = "_ai_Application=tests;_ai_AlembicVersion=ours 1.0;_ai_DateWritten=today;_ai_Description=made by hand";
    int32_t libraryVersion = 10709;
    std::vector<Sampling> samplings; // index 0 is added as the identity
    Object top;                      // its name is not stored
};

inline double AcyclicTimePerCycle() { return 1.7976931348623157e308 / 32.0; }

template <class T>
Bytes Pack(const std::vector<T>& values)
{
    Bytes bytes(values.size() * sizeof(T));
    if (!bytes.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

inline Bytes Text(const std::vector<std::string>& texts)
{
    Bytes bytes;
    for (const std::string& t : texts) {
        bytes.insert(bytes.end(), t.begin(), t.end());
        bytes.push_back(0);
    }
    return bytes;
}

class Writer {
public:
    Bytes Write(const Archive& archive)
    {
        Begin();
        const uint64_t top = ObjectGroup(archive.top);
        return Finish(top, archive);
    }

    // Starts a file: the header, its root offset patched by Finish.
    void Begin()
    {
        mOut.assign(16, 0);
        std::memcpy(mOut.data(), "Ogawa", 5);
        mOut[5] = 0xff;
        mOut[6] = 0;
        mOut[7] = 1;
    }

    // Writes the root group around the top object's group.
    Bytes Finish(uint64_t top, const Archive& archive)
    {
        Bytes samplings;
        std::vector<Sampling> all{Sampling()};
        all.insert(all.end(), archive.samplings.begin(), archive.samplings.end());
        for (const Sampling& s : all) {
            Put32(samplings, 0);
            Put64(samplings, Bits(s.timePerCycle));
            Put32(samplings, uint32_t(s.times.size()));
            for (double t : s.times) Put64(samplings, Bits(t));
        }
        std::vector<uint64_t> root;
        root.push_back(Data(Pack(std::vector<int32_t>{0})));
        root.push_back(Data(Pack(std::vector<int32_t>{archive.libraryVersion})));
        root.push_back(top);
        root.push_back(Data(Bytes(archive.metaData.begin(), archive.metaData.end())));
        root.push_back(Data(samplings));
        Bytes indexed;
        for (const std::string& m : mIndexed) {
            indexed.push_back(uint8_t(m.size()));
            indexed.insert(indexed.end(), m.begin(), m.end());
        }
        root.push_back(Data(indexed));
        const uint64_t rootOffset = Group(root);
        for (int i = 0; i < 8; ++i) mOut[8 + size_t(i)] = uint8_t(rootOffset >> (8 * i));
        return mOut;
    }

    uint64_t Size() const { return mOut.size(); }

    // Object headers of the named children, as an object's last block holds them.
    uint64_t ChildHeaders(const std::vector<std::string>& names)
    {
        Bytes headers;
        for (const std::string& name : names) {
            Put32(headers, uint32_t(name.size()));
            headers.insert(headers.end(), name.begin(), name.end());
            headers.push_back(0);
        }
        headers.insert(headers.end(), 32, 0);
        return Data(headers);
    }

    // Appends raw blocks, for hand-made hostile files.
    uint64_t Data(const Bytes& bytes)
    {
        if (bytes.empty()) return uint64_t(1) << 63;
        const uint64_t at = mOut.size();
        Put64(mOut, bytes.size());
        mOut.insert(mOut.end(), bytes.begin(), bytes.end());
        return at | uint64_t(1) << 63;
    }
    uint64_t Group(const std::vector<uint64_t>& children)
    {
        if (children.empty()) return 0;
        const uint64_t at = mOut.size();
        Put64(mOut, children.size());
        for (uint64_t c : children) Put64(mOut, c);
        return at;
    }

    static void Put32(Bytes& out, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    }
    static void Put64(Bytes& out, uint64_t v)
    {
        for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
    }
    static uint64_t Bits(double d)
    {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        return v;
    }

private:
    // 0xff: written inline; otherwise the shared table's index (0 is the empty metadata).
    uint32_t MetaIndex(const std::string& m)
    {
        if (m.empty()) return 0;
        if (m.size() > 255) return 0xff;
        for (size_t i = 0; i < mIndexed.size(); ++i)
            if (mIndexed[i] == m) return uint32_t(i + 1);
        if (mIndexed.size() >= 254) return 0xff;
        mIndexed.push_back(m);
        return uint32_t(mIndexed.size());
    }

    uint64_t ObjectGroup(const Object& object)
    {
        std::vector<uint64_t> children;
        children.push_back(CompoundGroup(object.properties));
        Bytes headers;
        for (const Object& child : object.children) {
            children.push_back(ObjectGroup(child));
            Put32(headers, uint32_t(child.name.size()));
            headers.insert(headers.end(), child.name.begin(), child.name.end());
            const uint32_t index = MetaIndex(child.metaData);
            headers.push_back(uint8_t(index));
            if (index == 0xff) {
                Put32(headers, uint32_t(child.metaData.size()));
                headers.insert(headers.end(), child.metaData.begin(), child.metaData.end());
            }
        }
        headers.insert(headers.end(), 32, 0);
        children.push_back(Data(headers));
        return Group(children);
    }

    uint64_t CompoundGroup(const std::vector<Property>& properties)
    {
        std::vector<uint64_t> children;
        Bytes headers;
        for (const Property& p : properties) {
            children.push_back(p.kind == 0 ? CompoundGroup(p.children) : SampleGroup(p));
            PropertyHeader(headers, p);
        }
        children.push_back(Data(headers));
        return Group(children);
    }

    void ChangedRange(const Property& p, uint32_t& first, uint32_t& last) const
    {
        first = last = 0;
        for (size_t k = 1; k < p.samples.size(); ++k)
            if (p.samples[k] != p.samples[k - 1] || (p.kind == 2 && Shape(p, k) != Shape(p, k - 1))) {
                if (first == 0) first = uint32_t(k);
                last = uint32_t(k);
            }
    }

    static std::vector<uint64_t> Shape(const Property& p, size_t k)
    {
        return k < p.dims.size() ? p.dims[k] : std::vector<uint64_t>();
    }

    uint64_t SampleGroup(const Property& p)
    {
        uint32_t first = 0, last = 0;
        ChangedRange(p, first, last);
        std::vector<size_t> stored;
        if (!p.samples.empty()) stored.push_back(0);
        if (!(first == 0 && last == 0))
            for (size_t k = first; k <= last; ++k) stored.push_back(k);
        std::vector<uint64_t> children;
        for (size_t k : stored) {
            Bytes block(16, uint8_t(k));
            block.insert(block.end(), p.samples[k].begin(), p.samples[k].end());
            children.push_back(Data(block));
            if (p.kind == 2) {
                Bytes shape;
                for (uint64_t d : Shape(p, k)) Put64(shape, d);
                children.push_back(Data(shape));
            }
        }
        return Group(children);
    }

    static void PutSized(Bytes& out, uint32_t hint, uint32_t v)
    {
        const int bytes = hint == 0 ? 1 : hint == 1 ? 2 : 4;
        for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
    }

    void PropertyHeader(Bytes& out, const Property& p)
    {
        const uint32_t next = uint32_t(p.samples.size());
        uint32_t first = 0, last = 0;
        ChangedRange(p, first, last);
        uint32_t largest = std::max<uint32_t>({next, uint32_t(p.name.size()), uint32_t(p.metaData.size()), p.sampling});
        const uint32_t hint = largest < 256 ? 0 : largest < 65536 ? 1 : 2;
        const uint32_t metaIndex = MetaIndex(p.metaData);
        uint32_t info = uint32_t(p.kind) | hint << 2 | metaIndex << 20;
        const bool defaultRange = first == 1 && last == next - 1;
        const bool noChange = first == 0 && last == 0;
        if (p.kind != 0) {
            info |= uint32_t(p.pod) << 4 | uint32_t(p.extent) << 12;
            if (p.sampling) info |= 0x100;
            if (noChange)
                info |= 0x800;
            else if (!defaultRange)
                info |= 0x200;
        }
        Put32(out, info);
        if (p.kind != 0) {
            PutSized(out, hint, next);
            if (!noChange && !defaultRange) {
                PutSized(out, hint, first);
                PutSized(out, hint, last);
            }
            if (p.sampling) PutSized(out, hint, p.sampling);
        }
        PutSized(out, hint, uint32_t(p.name.size()));
        out.insert(out.end(), p.name.begin(), p.name.end());
        if (metaIndex == 0xff) {
            PutSized(out, hint, uint32_t(p.metaData.size()));
            out.insert(out.end(), p.metaData.begin(), p.metaData.end());
        }
    }

    Bytes mOut;
    std::vector<std::string> mIndexed;
};

inline Bytes WriteArchive(const Archive& archive) { return Writer().Write(archive); }

inline void SaveFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// ---- Schema objects --------------------------------------------------------------------------

inline Property Scalar(const std::string& name, uint8_t pod, uint8_t extent, std::vector<Bytes> samples,
                       uint32_t sampling = 0, const std::string& metaData = "")
{
    Property p;
    p.name = name, p.kind = 1, p.pod = pod, p.extent = extent, p.samples = std::move(samples);
    p.sampling = sampling, p.metaData = metaData;
    return p;
}

inline Property Array(const std::string& name, uint8_t pod, uint8_t extent, std::vector<Bytes> samples,
                      uint32_t sampling = 0, const std::string& metaData = "")
{
    Property p = Scalar(name, pod, extent, std::move(samples), sampling, metaData);
    p.kind = 2;
    return p;
}

inline Property Compound(const std::string& name, std::vector<Property> children, const std::string& metaData = "")
{
    Property p;
    p.name = name, p.kind = 0, p.children = std::move(children), p.metaData = metaData;
    return p;
}

inline std::string SchemaMeta(const std::string& title, const std::string& property)
{
    return "schema=" + title + ";schemaObjTitle=" + title + ":" + property;
}

// A transform of translate, rotate about Z and scale (9 channels) per sample.
struct XformValues {
    double tx = 0, ty = 0, tz = 0, rz = 0, sx = 1, sy = 1, sz = 1;
};

inline Object Xform(const std::string& name, const std::vector<XformValues>& samples, uint32_t sampling = 0,
                    std::vector<Object> children = {})
{
    // translate (1 << 4), rotateZ (6 << 4), scale (0 << 4)
    const Bytes ops{0x10, 0x60, 0x00};
    std::vector<Bytes> vals;
    for (const XformValues& v : samples)
        vals.push_back(Pack(std::vector<double>{v.tx, v.ty, v.tz, v.rz, v.sx, v.sy, v.sz}));
    Object o;
    o.name = name;
    o.metaData = SchemaMeta("AbcGeom_Xform_v3", ".xform");
    std::vector<Bytes> opsSamples(samples.size(), ops);
    std::vector<Bytes> inherits(samples.size(), Bytes{1});
    o.properties.push_back(Compound(".xform",
                                    {Scalar(".inherits", kBool, 1, inherits, sampling),
                                     Scalar(".ops", kUint8, 3, opsSamples, sampling),
                                     Scalar(".vals", kFloat64, 7, vals, sampling)},
                                    "schema=AbcGeom_Xform_v3"));
    o.children = std::move(children);
    return o;
}

struct MeshSpec {
    std::vector<std::vector<float>> positions; // per sample, x y z per point
    std::vector<int32_t> faceIndices;
    std::vector<int32_t> faceCounts;
    uint32_t sampling = 0;
    std::vector<Property> extra; // normals, UVs, anything else in ".geom"
    std::vector<Property> own;   // beside ".geom" (".material.assign" ...)
};

// Bounds that change with every sample, as a moving mesh's do.
inline std::vector<Bytes> Bounds(size_t samples)
{
    std::vector<Bytes> out;
    for (size_t k = 0; k < samples; ++k) out.push_back(Pack(std::vector<double>(6, double(k))));
    return out;
}

inline Object PolyMesh(const std::string& name, const MeshSpec& spec)
{
    std::vector<Bytes> p;
    for (const auto& sample : spec.positions) p.push_back(Pack(sample));
    const size_t n = spec.positions.size();
    std::vector<Property> geom{
        Array("P", kFloat32, 3, p, spec.sampling, "interpretation=point"),
        Array(".faceIndices", kInt32, 1, std::vector<Bytes>(n, Pack(spec.faceIndices)), spec.sampling),
        Array(".faceCounts", kInt32, 1, std::vector<Bytes>(n, Pack(spec.faceCounts)), spec.sampling),
        Scalar(".selfBnds", kFloat64, 6, Bounds(n), spec.sampling)};
    geom.insert(geom.end(), spec.extra.begin(), spec.extra.end());
    Object o;
    o.name = name;
    o.metaData = SchemaMeta("AbcGeom_PolyMesh_v1", ".geom");
    o.properties.push_back(Compound(".geom", geom, "schema=AbcGeom_PolyMesh_v1"));
    o.properties.insert(o.properties.end(), spec.own.begin(), spec.own.end());
    return o;
}

// A geometry parameter, plain or indexed, with its scope ("fvr", "vtx", ...).
inline Property GeomParam(const std::string& name, uint8_t extent, const std::vector<float>& values,
                          const std::string& scope, const std::vector<uint32_t>* indices = nullptr)
{
    const std::string meta = "geoScope=" + scope + ";isGeomParam=true";
    if (!indices) return Array(name, kFloat32, extent, {Pack(values)}, 0, meta);
    return Compound(name,
                    {Array(".vals", kFloat32, extent, {Pack(values)}, 0, meta),
                     Array(".indices", kUint32, 1, {Pack(*indices)}, 0)},
                    meta);
}

struct NodeSpec {
    std::string name;
    std::string type;
    std::vector<Property> params;
    std::vector<std::string> connections; // pairs: input name, "node.output"
};

inline Object Material(const std::string& name, const std::vector<NodeSpec>& nodes)
{
    std::vector<Property> compounds;
    for (const NodeSpec& node : nodes) {
        std::vector<Property> parts{Scalar(".target", kString, 1, {Text({"maya"})}),
                                    Scalar(".type", kString, 1, {Text({node.type})}),
                                    Compound(".params", node.params)};
        if (!node.connections.empty())
            parts.push_back(Array(".connections", kString, 1, {Text(node.connections)}));
        compounds.push_back(Compound(node.name, parts));
    }
    Object o;
    o.name = name;
    o.metaData = SchemaMeta("AbcMaterial_Material_v1", ".material");
    o.properties.push_back(Compound(".material", {Compound(".nodes", compounds)}, "schema=AbcMaterial_Material_v1"));
    return o;
}

inline Property FloatParam(const std::string& name, std::vector<float> values)
{
    return Scalar(name, kFloat32, uint8_t(values.size()), {Pack(values)});
}

} // namespace AbcTest
