// ExternalValue: a value as the host sees it. The host makes it empty and owns it; one that holds
// a script string, wide string or object (type bit 0x40) keeps it alive through the movie's
// ExternalValueInterface until released, and must be released before the movie goes.
#pragma once

#include <cstdint>

namespace Vantorium::Wqo {

class ExternalValueInterface;

struct ExternalValue {
    enum TypeCode : uint32_t {
        Type_Undefined = 0,
        Type_Null = 1,
        Type_Boolean = 2,
        Type_Int = 3,
        Type_UInt = 4,
        Type_Number = 5,
        Type_String = 6,
        Type_StringW = 7,
        Type_Object = 8,
        Type_Array = 9,
        Type_DisplayObject = 10,
        Type_Closure = 11,
    };
    static constexpr uint32_t CodeMask = 0x0F, ManagedBit = 0x40, RequestBit = 0x80, KeyMask = 0x8F;

    ExternalValueInterface* pObjectInterface = nullptr;
    uint32_t Type = Type_Undefined;
    uint64_t Data = 0;
    uint64_t Extra = 0;

    ExternalValue() = default;
    ExternalValue(const ExternalValue& other);
    ExternalValue& operator=(const ExternalValue& other);
    ~ExternalValue() { Release(); }

    bool IsManaged() const { return (Type & ManagedBit) != 0; }
    uint32_t GetCode() const { return Type & CodeMask; }
    // Drops a held reference; the value becomes undefined.
    void Release();

    void SetUndefined() { Release(); }
    void SetNull() { Release(); Type = Type_Null; }
    void SetBoolean(bool v) { Release(); Type = Type_Boolean; Data = v ? 1 : 0; }
    void SetInt(int32_t v) { Release(); Type = Type_Int; Data = uint32_t(v); }
    void SetUInt(uint32_t v) { Release(); Type = Type_UInt; Data = v; }
    void SetNumber(double v);
    // Host texts: the host keeps them alive while the value is used.
    void SetString(const char* text) { Release(); Type = Type_String; Data = uint64_t(reinterpret_cast<uintptr_t>(text)); }
    void SetStringW(const char16_t* text) { Release(); Type = Type_StringW; Data = uint64_t(reinterpret_cast<uintptr_t>(text)); }
    // Asks a conversion into this value for a type (the code with the request bit).
    void Request(TypeCode code) { Release(); Type = RequestBit | uint32_t(code); }

    bool GetBoolean() const { return (Data & 0xFF) != 0; }
    int32_t GetInt() const { return int32_t(uint32_t(Data)); }
    uint32_t GetUInt() const { return uint32_t(Data); }
    double GetNumber() const;
    // The UTF-8 text of a String value (host or script), or null.
    const char* GetString() const;
    const char16_t* GetStringW() const { return GetCode() == Type_StringW ? reinterpret_cast<const char16_t*>(uintptr_t(Data)) : nullptr; }
};

} // namespace Vantorium::Wqo
