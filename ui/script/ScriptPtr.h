// ScriptPtr: the owning reference to a collectable. Bit 0 of the word marks a pointer held
// without a reference (set by the collector on the children of garbage it destroys): releasing
// such a pointer only clears the bit. Assignment references the new object first, then releases
// the old one.
#pragma once

#include <cstdint>

namespace Vantorium::Wqo {

template <typename T> class ScriptPtr {
public:
    ScriptPtr() = default;
    explicit ScriptPtr(T* object) : Word(reinterpret_cast<uintptr_t>(object))
    {
        if (object) object->AddRef();
    }
    ScriptPtr(const ScriptPtr& other) : ScriptPtr(other.Get()) {}
    ScriptPtr(ScriptPtr&& other) noexcept : Word(other.Word) { other.Word = 0; }
    ~ScriptPtr() { ReleaseWord(); }

    ScriptPtr& operator=(const ScriptPtr& other)
    {
        SetPtr(other.Get());
        return *this;
    }
    ScriptPtr& operator=(ScriptPtr&& other) noexcept
    {
        if (this != &other) {
            ReleaseWord();
            Word = other.Word;
            other.Word = 0;
        }
        return *this;
    }

    void SetPtr(T* object)
    {
        if (object) object->AddRef();
        ReleaseWord();
        Word = reinterpret_cast<uintptr_t>(object);
    }
    // Takes over a reference the caller holds.
    void Pick(T* object)
    {
        ReleaseWord();
        Word = reinterpret_cast<uintptr_t>(object);
    }
    void Reset() { SetPtr(nullptr); }

    T* Get() const { return reinterpret_cast<T*>(Word & ~uintptr_t(1)); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsUncounted() const { return (Word & 1) != 0; }
    // The word itself, for the collector's visitors.
    uintptr_t* GetWordAddress() { return &Word; }

private:
    void ReleaseWord()
    {
        if (Word & 1) {
            Word &= ~uintptr_t(1);
        } else if (Word) {
            reinterpret_cast<T*>(Word)->Release();
        }
        Word = 0;
    }

    uintptr_t Word = 0;
};

} // namespace Vantorium::Wqo
