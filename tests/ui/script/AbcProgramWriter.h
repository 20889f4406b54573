// AbcProgramWriter: a small assembler of whole ABC programs for the interpreter's tests and
// benchmarks: pools that hand out indexes by value, methods with their bodies, classes and one
// script whose traits and initialiser the caller gives. Names are public unless a namespace is
// given; the bodies get generous limits so the code alone decides what runs.
#pragma once

#include "AbcTestWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace abctest {

// The opcodes the programs use.
namespace op {
enum : uint8_t {
    Throw = 0x03, Jump = 0x10, IfTrue = 0x11, IfFalse = 0x12, IfNlt = 0x0C, IfLt = 0x15, Label = 0x09,
    PushNull = 0x20, PushUndefined = 0x21, PushByte = 0x24, PushShort = 0x25, PushTrue = 0x26,
    PushFalse = 0x27, PushNaN = 0x28, Pop = 0x29, Dup = 0x2A, Swap = 0x2B, PushString = 0x2C,
    PushInt = 0x2D, PushDouble = 0x2F, PushScope = 0x30, NewFunction = 0x40, Call = 0x41,
    Construct = 0x42, ReturnVoid = 0x47, ReturnValue = 0x48, ConstructSuper = 0x49,
    ConstructProp = 0x4A, CallProperty = 0x46, CallPropVoid = 0x4F, NewObject = 0x55, NewArray = 0x56,
    NewClass = 0x58, NewCatch = 0x5A, FindPropStrict = 0x5D, FindProperty = 0x5E, FindDef = 0x5F, GetLex = 0x60,
    SetProperty = 0x61, GetLocal = 0x62, SetLocal = 0x63, GetGlobalScope = 0x64, GetScopeObject = 0x65,
    GetProperty = 0x66, InitProperty = 0x68, GetSlot = 0x6C, SetSlot = 0x6D, ConvertI = 0x73,
    ConvertD = 0x75, Coerce = 0x80, CoerceA = 0x82, Add = 0xA0, Subtract = 0xA1, Multiply = 0xA2,
    LessThan = 0xAD, IncLocalI = 0xC2, AddI = 0xC5, GetLocal0 = 0xD0, GetLocal1 = 0xD1,
    GetLocal2 = 0xD2, GetLocal3 = 0xD3, SetLocal1 = 0xD5, SetLocal2 = 0xD6, SetLocal3 = 0xD7,
};
} // namespace op

class AbcProgram {
public:
    AbcProgram() { Public = Namespace(0x16, ""); }

    uint32_t String(const std::string& text) { return Find(Block.Strings, text); }
    uint32_t Int(int32_t value) { return Find(Block.Ints, uint32_t(value)); }
    uint32_t Double(double value) { return Find(Block.Doubles, value); }
    uint32_t Namespace(uint8_t kind, const std::string& uri)
    {
        return Find(Block.Namespaces, std::pair<uint32_t, uint32_t>(kind, String(uri)));
    }
    // A qualified name in a namespace (the public one by default).
    uint32_t Name(const std::string& name, uint32_t ns = 0)
    {
        const Bytes record = QName(ns ? ns : Public, String(name));
        return Find(Block.Multinames, record);
    }

    // A method (its index) with a body: parameter types (multiname indexes, 0 any), flags,
    // optional values (pool index, kind), locals, exception records {from, to, target, type, name}.
    struct Handler {
        uint32_t From, To, Target, Type, Name;
    };
    uint32_t Method(const std::vector<uint32_t>& params, const Bytes& code, uint32_t locals = 8, uint8_t flags = 0,
                    const std::vector<std::pair<uint32_t, uint8_t>>& optionals = {},
                    const std::vector<Handler>& handlers = {}, uint32_t returnType = 0)
    {
        W signature;
        signature.U30(uint32_t(params.size())).U30(returnType);
        for (uint32_t p : params) signature.U30(p);
        signature.U30(0).U8(flags | (optionals.empty() ? 0 : 0x08));
        if (!optionals.empty()) {
            signature.U30(uint32_t(optionals.size()));
            for (const auto& [index, kind] : optionals) signature.U30(index).U8(kind);
        }
        const uint32_t index = uint32_t(Block.Methods.size());
        Block.Methods.push_back(signature);
        W body;
        body.U30s({index, 32, locals, 0, 16}).U30(uint32_t(code.size())).Raw(code);
        body.U30(uint32_t(handlers.size()));
        for (const Handler& h : handlers) body.U30s({h.From, h.To, h.Target, h.Type, h.Name});
        body.U30(0);
        Block.Bodies.push_back(body);
        return index;
    }

    // A class (its index): name and super name multinames, flags (0x01 sealed, 0x04 interface),
    // interfaces, its initialisers, and its instance and static trait lists.
    uint32_t Class(uint32_t name, uint32_t super, uint32_t instanceInit, uint32_t classInit, uint8_t flags = 0x01,
                   const Bytes& instanceTraits = W().U30(0), const Bytes& classTraits = W().U30(0),
                   const std::vector<uint32_t>& interfaces = {})
    {
        W instance;
        instance.U30(name).U30(super).U8(flags);
        instance.U30(uint32_t(interfaces.size()));
        for (uint32_t i : interfaces) instance.U30(i);
        instance.U30(instanceInit).Raw(instanceTraits);
        Block.Classes.push_back({instance, W().U30(classInit).Raw(classTraits)});
        return uint32_t(Block.Classes.size() - 1);
    }

    void Script(uint32_t init, const Bytes& traits = W().U30(0)) { Block.Scripts.push_back(W().U30(init).Raw(traits)); }

    Bytes Write() const { return Block.Write(); }

    AbcTestBlock Block;
    uint32_t Public = 0;

private:
    template <class T>
    static uint32_t Find(std::vector<T>& pool, const T& value)
    {
        for (size_t i = 0; i < pool.size(); ++i)
            if (pool[i] == value) return uint32_t(i + 1);
        pool.push_back(value);
        return uint32_t(pool.size());
    }
};

// A class trait (kind 4) naming class index in slot id.
inline Bytes ClassTrait(uint32_t name, uint32_t id, uint32_t classIndex)
{
    return W().U30(name).U8(4).U30(id).U30(classIndex);
}

} // namespace abctest
