// The argument counts the native constructors declare, by qualified class name: a constructor
// called with fewer than its required parameters or more than all of its parameters raises
// ArgumentError 1063 before its body runs, as the player checks a native method's count. Classes
// without a row (the language's core classes, and those the player itself builds with more
// arguments than scripts may pass) take any count and check it in their own bodies.
#pragma once

#include <cstdint>

namespace Vantorium::Wqo {

struct ClassTypeDesc;

struct ConstructorArgumentCount {
    const char* QualifiedName;
    uint8_t Required;
    uint8_t Declared;
};

extern const ConstructorArgumentCount ConstructorArgumentCounts[];
extern const unsigned ConstructorArgumentCountRows;

// The row of the class a descriptor describes; null when it has none.
const ConstructorArgumentCount* FindConstructorArgumentCount(const ClassTypeDesc& desc);

} // namespace Vantorium::Wqo
