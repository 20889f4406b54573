// TracedMethod: a method body as the interpreter runs it: 64-bit words (each instruction an opcode
// word and one word per operand) and the exception records with word positions. Empty code means
// the body has not been traced, or its last trace failed and is to be tried again.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/script/AbcExceptionInfo.h"

#include <cstdint>

namespace Vantorium::Wqo {

class ASStringNode;
class ScriptAbcFile;
class ScriptTraits;
class ScriptValueArray;
struct MethodCallPlan;

struct TracedMethod {
    // What a property call last resolved to at one call site (its word position): the receiver's
    // traits, by serial and slot count, and the fixed slot the name found there. When that slot
    // is a bytecode method with a call plan, the site also keeps the method-table entry it read
    // (its index and words) and what the entry resolved to, so a later call whose table still
    // holds those words pushes the frame without resolving anything.
    struct CallSite {
        uint64_t Position = ~uint64_t(0);
        uint64_t TraitsSerial = 0;
        uint64_t SlotCount = 0;
        int64_t Slot = -1;
        const MethodCallPlan* pPlan = nullptr;
        uint64_t EntryIndex = 0;
        uint64_t EntryMethod = 0;
        ScriptTraits* pEntryOwner = nullptr;
        ScriptAbcFile* pFile = nullptr;
        const ScriptValueArray* pSavedScope = nullptr;
    };
    static constexpr size_t CallSiteCount = 16;

    // Where a scope-chain lookup (findpropstrict, findproperty, getlex) last found its name: the
    // scope Depth entries below the top of the chain, in its fixed slot Slot. The chain's shape
    // (own and captured scope counts) and the traits, by serial and slot count, of every scope
    // searched up to the hit are what made that answer; with the same ones it is the answer again.
    static constexpr size_t NameSiteDepth = 4;
    struct NameSite {
        uint64_t Position = ~uint64_t(0);
        uint32_t StackCount = 0;
        uint32_t SavedCount = 0;
        uint32_t Depth = 0;
        int64_t Slot = -1;
        uint64_t Serials[NameSiteDepth] = {};
        uint64_t SlotCounts[NameSiteDepth] = {};
    };
    static constexpr size_t NameSiteCount = 16;

    // Where a generic property access (by the multiname NameIndex) last met a plain Object whose
    // fixed slots lack the name: those traits, by serial and slot count, and the interned name (a
    // node of the file's strings), which is then only sought among the dynamic properties; and
    // the table position where it was last found there (checked before use: entries move).
    struct PropertySite {
        uint64_t Position = ~uint64_t(0);
        uint64_t NameIndex = 0;
        const ScriptTraits* pTraits = nullptr;
        uint64_t TraitsSerial = 0;
        uint64_t SlotCount = 0;
        ASStringNode* pName = nullptr;
        uint64_t Entry = ~uint64_t(0);
    };
    static constexpr size_t PropertySiteCount = 16;

    ArrayData<uint64_t> Code{nullptr, 338};
    ArrayData<AbcExceptionInfo> Exceptions{nullptr, 338};
    // Call sites by position modulo the count; a collision only costs a lookup.
    mutable CallSite CallSites[CallSiteCount];
    mutable NameSite NameSites[NameSiteCount];
    mutable PropertySite PropertySites[PropertySiteCount];
};

} // namespace Vantorium::Wqo
