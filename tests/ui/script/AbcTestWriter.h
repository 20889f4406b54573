// AbcTestWriter: makes ABC blocks for the reader's tests. W writes the raw encodings; AbcTestBlock
// holds a block's parts (pools as values, records as the bytes W made) and writes them in the
// block's order, so a case can change one part of a valid block and read it again.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace abctest {

using Bytes = std::vector<uint8_t>;

class W {
public:
    W& U8(uint32_t v)
    {
        Out.push_back(uint8_t(v));
        return *this;
    }
    W& U16(uint32_t v) { return U8(v & 0xFF).U8(v >> 8); }
    // The shortest form: five bytes from 2^28 up.
    W& U30(uint32_t v)
    {
        while (v >= 0x80) {
            U8((v & 0x7F) | 0x80);
            v >>= 7;
        }
        return U8(v);
    }
    W& S24(int32_t v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF).U8((v >> 16) & 0xFF); }
    W& D64(double d)
    {
        uint8_t b[8];
        std::memcpy(b, &d, 8);
        Out.insert(Out.end(), b, b + 8);
        return *this;
    }
    W& Str(const std::string& s)
    {
        U30(uint32_t(s.size()));
        Out.insert(Out.end(), s.begin(), s.end());
        return *this;
    }
    W& Raw(const Bytes& b)
    {
        Out.insert(Out.end(), b.begin(), b.end());
        return *this;
    }
    W& U30s(std::initializer_list<uint32_t> values)
    {
        for (uint32_t v : values) U30(v);
        return *this;
    }
    operator Bytes() const { return Out; }

    Bytes Out;
};

// Record makers, in the fields' stored order.
inline Bytes QName(uint32_t ns, uint32_t name) { return W().U8(0x07).U30(ns).U30(name); }
inline Bytes SetName(uint32_t name, uint32_t set) { return W().U8(0x09).U30(name).U30(set); }
inline Bytes TypeName(uint32_t base, uint32_t param) { return W().U8(0x1D).U30(base).U30(1).U30(param); }
inline Bytes Signature(std::initializer_list<uint32_t> params, uint32_t ret = 0, uint32_t name = 0)
{
    W w;
    w.U30(uint32_t(params.size())).U30(ret);
    for (uint32_t p : params) w.U30(p);
    return w.U30(name).U8(0);
}
inline Bytes SlotTrait(uint32_t name, uint32_t id, uint32_t type, uint32_t value = 0, uint32_t kind = 0)
{
    W w;
    w.U30(name).U8(0).U30(id).U30(type).U30(value);
    if (value) w.U8(kind);
    return w;
}
inline Bytes MethodTrait(uint32_t name, uint32_t kind, uint32_t id, uint32_t index)
{
    return W().U30(name).U8(kind).U30(id).U30(index);
}
inline Bytes Traits(std::initializer_list<Bytes> traits)
{
    W w;
    w.U30(uint32_t(traits.size()));
    for (const Bytes& t : traits) w.Raw(t);
    return w;
}
inline Bytes Body(uint32_t method, const Bytes& code, const Bytes& exceptions = W().U30(0),
                  const Bytes& traits = W().U30(0))
{
    return W().U30s({method, 4, 2, 0, 1}).U30(uint32_t(code.size())).Raw(code).Raw(exceptions).Raw(traits);
}

struct AbcTestBlock {
    uint32_t Minor = 16;
    uint32_t Major = 46;
    // Entries from 1 on; an empty pool is written with count 0.
    std::vector<uint32_t> Ints;
    std::vector<uint32_t> UInts;
    std::vector<double> Doubles;
    std::vector<std::string> Strings;
    std::vector<std::pair<uint32_t, uint32_t>> Namespaces; // stored kind, name index
    std::vector<std::vector<uint32_t>> NamespaceSets;
    std::vector<Bytes> Multinames;
    std::vector<Bytes> Methods;
    std::vector<Bytes> Metadata;
    std::vector<std::pair<Bytes, Bytes>> Classes; // instance record, class record
    std::vector<Bytes> Scripts;
    std::vector<Bytes> Bodies;

    Bytes Write() const
    {
        W w;
        w.U16(Minor).U16(Major);
        auto count = [&](size_t n) { w.U30(n ? uint32_t(n + 1) : 0); };
        count(Ints.size());
        for (uint32_t v : Ints) w.U30(v);
        count(UInts.size());
        for (uint32_t v : UInts) w.U30(v);
        count(Doubles.size());
        for (double d : Doubles) w.D64(d);
        count(Strings.size());
        for (const auto& s : Strings) w.Str(s);
        count(Namespaces.size());
        for (const auto& [kind, name] : Namespaces) w.U8(kind).U30(name);
        count(NamespaceSets.size());
        for (const auto& set : NamespaceSets) {
            w.U30(uint32_t(set.size()));
            for (uint32_t ns : set) w.U30(ns);
        }
        count(Multinames.size());
        for (const auto& m : Multinames) w.Raw(m);
        auto list = [&](const std::vector<Bytes>& records) {
            w.U30(uint32_t(records.size()));
            for (const auto& r : records) w.Raw(r);
        };
        list(Methods);
        list(Metadata);
        w.U30(uint32_t(Classes.size()));
        for (const auto& c : Classes) w.Raw(c.first);
        for (const auto& c : Classes) w.Raw(c.second);
        list(Scripts);
        list(Bodies);
        return w;
    }
};

} // namespace abctest
