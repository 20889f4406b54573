// ScriptValue: the one value type of the script VM, four 64-bit words: the flag word (kind in bits
// 0-4, 0x200 weak, the tracer's marks), the weak word (the ScriptWeakProxy of a weak value) and two
// payload words. Kinds 10 to 17 hold a counted reference (kind 10 a string node; 11-15 an object in
// the primary payload; 16 and 17 their bound object in the secondary payload) unless the value is
// weak, when the proxy holds the count instead. A counted pointer with bit 0 set is held without a
// reference (the collector marks the children of garbage so): releasing it only clears the bit.
// The null string and a missing node never become a String: they give null (kind 12, no object).
// Operations whose names end in "Unsafe" do not release what the destination held; "Pick" takes
// over the caller's reference.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vantorium {
class StringBuffer;
}

namespace Vantorium::Wqo {

class ASString;
class ASStringManager;
class ASStringNode;
class ScriptCollectable;
class ScriptObject;
class ScriptTaggedPtr;
class ScriptVM;
struct ScriptWeakProxy;
namespace instance {
class Namespace;
}

class ScriptValue {
public:
    enum Kind : uint32_t {
        Kind_Undefined = 0,
        Kind_Boolean = 1,
        Kind_Int = 2,
        Kind_UInt = 3,
        Kind_Number = 4,
        Kind_Thunk = 5,
        Kind_MethodInfo = 6,
        Kind_VTableIndex = 7,
        Kind_InstanceTraits = 8,
        Kind_ClassTraits = 9,
        Kind_String = 10,
        Kind_Namespace = 11,
        Kind_Object = 12,
        Kind_Class = 13,
        Kind_Function = 14,
        Kind_ThunkFunction = 15,
        Kind_ThunkClosure = 16,
        Kind_VTableClosure = 17,
    };
    enum : uint32_t { KindMask = 0x1F, WeakFlag = 0x200, SuperFlag = 0x800 };

    ScriptValue() = default;
    ScriptValue(const ScriptValue& other) : Flags(other.Flags), pWeak(other.pWeak), Primary(other.Primary), Secondary(other.Secondary)
    {
        AddRef();
    }
    // Moves the four words; the source becomes undefined (flag word 0).
    ScriptValue(ScriptValue&& other) noexcept
        : Flags(other.Flags), pWeak(other.pWeak), Primary(other.Primary), Secondary(other.Secondary)
    {
        other.Flags = 0;
        other.pWeak = nullptr;
    }
    explicit ScriptValue(const ASString& text);
    explicit ScriptValue(ASStringNode* node);
    explicit ScriptValue(ScriptObject* object);
    explicit ScriptValue(instance::Namespace* ns);
    // The kind by the slot's tag, with a reference.
    explicit ScriptValue(ScriptTaggedPtr slot);
    ~ScriptValue() { Release(); }

    ScriptValue& operator=(const ScriptValue& other)
    {
        Assign(other);
        return *this;
    }
    ScriptValue& operator=(ScriptValue&& other) noexcept
    {
        if (this != &other) Pick(other);
        return *this;
    }

    static void CopyConstruct(ScriptValue* destination, const ScriptValue& source);
    // Copies into raw storage for one value (null storage: nothing).
    static void ConstructCopyAt(void* storage, const ScriptValue& source);
    // Releases count values from the last to the first; the storage stays.
    static void DestroyArray(ScriptValue* values, size_t count);
    // A copy that holds a strong reference (a dead weak value copies as undefined).
    ScriptValue MakeStrongCopy() const;

    // ---- counting ----
    // The interpreter's loop is too large for the compiler to inline these by itself, and they
    // run for every operand it moves: forced, so plain values cost a kind test.
    [[gnu::always_inline]] void AddRef()
    {
        if (GetKind() <= 9) return;
        if (Flags & WeakFlag) AddRefWeakRef();
        else AddRefInternal();
    }
    [[gnu::always_inline]] void Release()
    {
        if (GetKind() <= 9) return;
        if (Flags & WeakFlag) ReleaseWeakRef();
        else ReleaseInternal();
    }
    void AddRefInternal();
    void AddRefWeakRef();
    // Drops the reference; the words stay for the caller to overwrite.
    void ReleaseInternal();
    // Drops the proxy count and leaves undefined (flag bits other than kind and weak kept).
    void ReleaseWeakRef();

    // ---- assignment ----
    [[gnu::always_inline]] void Assign(const ScriptValue& other)
    {
        // Plain values on both sides: nothing to count, the words alone.
        if (GetKind() <= 9 && other.GetKind() <= 9) {
            Flags = other.Flags;
            pWeak = other.pWeak;
            Primary = other.Primary;
            Secondary = other.Secondary;
            return;
        }
        AssignCounted(other);
    }
    [[gnu::always_inline]] void AssignUnsafe(const ScriptValue& other)
    {
        if (this == &other) return;
        AssignOtherUnsafe(other);
    }
    // AssignOtherUnsafe without the count: for a caller that raises it itself, where the
    // collectable is at hand (a strong object's header is a few instructions inline).
    [[gnu::always_inline]] void CopyWordsUnsafe(const ScriptValue& other)
    {
        Flags = other.Flags;
        pWeak = other.pWeak;
        Primary = other.Primary;
        Secondary = other.Secondary;
    }
    // AssignUnsafe where the two are known to be different values. The words are copied one by
    // one, as they were stored, so that the loads take their values straight from the stores.
    [[gnu::always_inline]] void AssignOtherUnsafe(const ScriptValue& other)
    {
        Flags = other.Flags;
        pWeak = other.pWeak;
        Primary = other.Primary;
        Secondary = other.Secondary;
        AddRef();
    }
    // Returns the stored node (null when null was stored).
    ASStringNode* AssignString(const ASString& text);
    ASStringNode* AssignStringUnsafe(const ASString& text);
    ASStringNode* AssignStringNode(ASStringNode* node);
    ASStringNode* AssignStringNodeUnsafe(ASStringNode* node);
    void AssignObject(ScriptObject* object);
    void AssignObjectUnsafe(ScriptObject* object);
    void AssignClass(ScriptObject* classObject);
    void AssignClassUnsafe(ScriptObject* classObject);
    void AssignFunction(ScriptObject* function);
    void AssignFunctionUnsafe(ScriptObject* function);
    void AssignNamespaceUnsafe(instance::Namespace* ns);
    // Take over the caller's reference.
    void PickObject(ScriptObject* object);
    void PickObjectUnsafe(ScriptObject* object);
    void PickClass(ScriptObject* classObject);
    // Moves the other value in; the other's flag word becomes 0.
    [[gnu::always_inline]] void Pick(ScriptValue& other)
    {
        if (this == &other) return;
        PickOther(other);
    }
    // Pick where the two are known to be different values.
    [[gnu::always_inline]] void PickOther(ScriptValue& other)
    {
        Release();
        Flags = other.Flags;
        pWeak = other.pWeak;
        Primary = other.Primary;
        Secondary = other.Secondary;
        other.Flags = 0;
        other.pWeak = nullptr;
    }
    // Only the kind bits change; nothing is released or referenced.
    void SetObjectKind14(ScriptObject* object);
    void SetObjectKind15(ScriptObject* object);

    [[gnu::always_inline]] void SetUndefined()
    {
        Release();
        Flags &= ~(KindMask | WeakFlag);
        pWeak = nullptr;
    }
    void SetNull();
    void SetBool(bool value);
    void SetInt32(int32_t value);
    void SetUInt32(uint32_t value);
    void SetNumber(double value);
    // The same into a value that holds no counted reference (the interpreter's typed operands).
    void SetBoolUnsafe(bool value) { StorePlain(Kind_Boolean, value ? 1 : 0); }
    void SetInt32Unsafe(int32_t value) { StorePlain(Kind_Int, uint32_t(value)); }
    void SetUInt32Unsafe(uint32_t value) { StorePlain(Kind_UInt, value); }
    void SetNumberUnsafe(double value)
    {
        Flags = Kind_Number;
        pWeak = nullptr;
        Primary.Number = value;
        Secondary = 0;
    }

    static const ScriptValue& GetUndefined();
    static const ScriptValue& GetNull();

    // Exchanges the four words; no count changes.
    void Swap(ScriptValue& other);

    // ---- weak references ----
    bool IsWeak() const { return (Flags & WeakFlag) != 0; }
    // True for every strong value; for a weak one while its object lives.
    bool IsAlive() const;
    bool MakeWeakRef();
    bool MakeStrongRef();

    // ---- queries ----
    uint32_t GetFlags() const { return Flags; }
    void SetFlags(uint32_t flags) { Flags = flags; }
    Kind GetKind() const { return Kind(Flags & KindMask); }
    bool IsUndefined() const { return GetKind() == Kind_Undefined; }
    bool IsObjectKind() const { return GetKind() >= Kind_Object && GetKind() <= Kind_ThunkFunction; }
    bool IsNull() const { return IsObjectKind() && Primary.Pointer == 0; }
    // A non-null object whose instance traits are QName's (built-in type 12).
    bool IsQNameObject() const;
    bool IsPrimitive() const { return GetKind() <= Kind_Number || GetKind() == Kind_String; }
    // Holds a counted reference: kinds 10-17 and strong.
    bool IsCounted() const { return GetKind() > 9 && !(Flags & WeakFlag); }

    bool GetBool() const { return (Primary.Bits & 0xFF) != 0; }
    int32_t GetInt32() const { return int32_t(uint32_t(Primary.Bits)); }
    uint32_t GetUInt32() const { return uint32_t(Primary.Bits); }
    double GetNumber() const { return Primary.Number; }
    ASStringNode* GetStringNode() const { return reinterpret_cast<ASStringNode*>(Primary.Pointer); }
    // The object of kinds 11-15 (bit 0 stripped).
    ScriptCollectable* GetObject() const { return reinterpret_cast<ScriptCollectable*>(Primary.Pointer & ~uintptr_t(1)); }
    // The counted collectable of kinds 11-17 (bound object for 16 and 17), or null.
    ScriptCollectable* GetCountedObject() const;
    // The word that holds the counted collectable of kinds 11-17 (null for other kinds).
    uintptr_t* GetCountedWord()
    {
        const Kind kind = GetKind();
        if (kind >= Kind_Namespace && kind <= Kind_ThunkFunction) return &Primary.Pointer;
        if (kind == Kind_ThunkClosure || kind == Kind_VTableClosure) return reinterpret_cast<uintptr_t*>(&Secondary);
        return nullptr;
    }
    ScriptWeakProxy* GetWeakProxy() const { return pWeak; }
    uint64_t GetPrimaryBits() const { return Primary.Bits; }
    uint64_t GetSecondaryBits() const { return Secondary; }
    // Raw payload stores for the kinds without counts (thunks, table entries, traits).
    void SetRaw(Kind kind, uint64_t primary, uint64_t secondary)
    {
        SetKindKeepFlags(kind);
        Flags &= ~WeakFlag;
        pWeak = nullptr;
        Primary.Bits = primary;
        Secondary = secondary;
    }

    uint64_t Hash() const;
    static bool StrictEqual(const ScriptValue& a, const ScriptValue& b);

    // ---- conversions ----
    // Conversions of objects run script code (valueOf, toString): false means a script exception
    // is pending. An object whose primitive is an object again raises TypeError 1050.
    enum Hint : int { Hint_None = 0, Hint_Number = 1, Hint_String = 2 };
    bool ToBoolean() const;
    bool ToNumber(double& out) const;
    bool ToInt32(int32_t& out) const;
    bool ToUInt32(uint32_t& out) const;
    // Replaces out (interned in out's manager) on success only.
    bool ToString(ASString& out) const;
    bool AppendToStringBuffer(StringBuffer& out) const;
    // Writes into a result that holds nothing counted; a negative hint writes nothing for null.
    bool ToPrimitive(ASStringManager& strings, ScriptValue& result, int hint) const;
    // The converted value stored in place (int, uint, Number, String); unchanged on failure.
    bool ToInt32InPlace();
    bool ToUInt32InPlace();
    bool ToNumberInPlace();
    bool ToStringInPlace(ASStringManager& strings);
    // ==
    static bool AbstractEqual(const ScriptValue& a, const ScriptValue& b, bool& result);
    // <: result 0 when a NaN took part (undefined), 1 true, 2 false.
    static bool AbstractLessThan(const ScriptValue& a, const ScriptValue& b, int& result);
    // +
    static bool Add(ScriptVM& vm, ScriptValue& result, const ScriptValue& a, const ScriptValue& b);
    // The text that describes any value (kinds, namespaces, objects by their type name).
    ASString ToDescriptiveString(ASStringManager& strings) const;
    // The string-to-number rule of the conversions (white space, "Infinity", "0x" integers).
    static double StringToNumber(const char* text, size_t size);

private:
    void SetKindKeepFlags(Kind kind) { Flags = (Flags & ~KindMask) | kind; }
    // Assign where either side holds a counted reference.
    void AssignCounted(const ScriptValue& other);
    void StorePlain(Kind kind, uint64_t bits)
    {
        Flags = kind;
        pWeak = nullptr;
        Primary.Bits = bits;
        Secondary = 0;
    }
    void StoreObject(Kind kind, ScriptCollectable* object, bool addRef);
    static void AddRefObject(uintptr_t word);
    static void ReleaseObject(uintptr_t* word);

    uint32_t Flags = 0;
    uint32_t Padding = 0;
    ScriptWeakProxy* pWeak = nullptr;
    union Payload {
        uint64_t Bits;
        uintptr_t Pointer;
        double Number;
    } Primary{0};
    uint64_t Secondary = 0;
};

static_assert(sizeof(ScriptValue) == 32, "a script value is four words");

} // namespace Vantorium::Wqo
