// TraceOpcodeTable: two bytes per opcode that say how an instruction is laid out and what it does
// to the operand stack. Byte 0: bits 0-3 the inline operand count as a signed nibble (0, 1, 2, 4
// for debug, 15 refused), bits 5-6 the values popped besides counted arguments and multiname parts.
// Byte 1: bits 0-1 the values pushed, bit 2 an argument-count operand (its values popped too,
// twice for newobject), bit 3 a multiname operand (its run-time parts popped too). The codes the
// VM writes itself into traced code have entries for the interpreter, but are refused in input.
#pragma once

#include <cstdint>

namespace Vantorium::Wqo {

// The guarded member forms the tracer writes where the receiver's traits are known when it traces.
// Their codes lie past the byte range, so no input instruction is ever taken for one. Operands:
// the multiname, the argument count (calls only), the serial of the traits seen, and the slot
// word (bits 0-31 the slot index, 32-62 the traits' slot count, 63 set when the traits' subclasses
// pass the guard too). A receiver of other traits, null or undefined takes the generic instruction.
enum GuardedForm : uint32_t {
    GuardedGetSlot = 300,
    GuardedSetSlot = 301,
    GuardedInitSlot = 302,
    GuardedCallMethod = 303,
    GuardedCallMethodVoid = 304,
};

// The fused forms, the tracer's last touch for the interpreter. A loop test: getlocal_n,
// getlocal_m and a typed branch. The fused code (FusedLocalsBranch plus the branch's place in FusedBranches)
// is written over the first getlocal's opcode word, with that getlocal's register in the word's
// upper half; the other words stay as they were, so a branch into the middle, or operands of
// other kinds, run the three one by one.
// The same for a typed arithmetic or bit operation followed by setlocal_n (FusedSetLocal plus
// the operation's place in FusedStores, the register in the upper half): the result goes to the
// register; operands of other kinds run the two one by one.
// And pushdouble with the double's bits in its operand word in place of the pool index, alone
// or fused with the typed Number operation after it (FusedDoubleArith plus 0 add, 1 subtract,
// 2 multiply, 3 divide); and getlocal_n followed by convert_d (the register in the upper half).
// And a getlocal followed by dup and getproperty, or by the guarded slot read: the register's
// object is read where it is, without the count its copy would take and drop again (the register
// in bits 32-62 of the getlocal's word, bit 63 set for the two-word getlocal).
enum FusedForm : uint32_t {
    FusedLocalsBranch = 305,
    FusedSetLocal = 325,
    FusedPushDouble = 341,
    FusedLocalNumber = 342,
    FusedDoubleArith = 343,
    FusedLocalDupGet = 347,
    FusedLocalGuardedGet = 348,
};
inline constexpr uint8_t FusedBranches[] = {138, 139, 140, 141, 142, 143, 156, 157, 158, 159,
                                            188, 189, 190, 191, 200, 201, 202, 203, 204, 205};
inline constexpr uint8_t FusedStores[] = {121, 122, 123, 124, 125, 126, 127, 165,
                                          166, 167, 168, 169, 170, 197, 198, 199};
static_assert(FusedLocalsBranch + sizeof(FusedBranches) == FusedSetLocal);
static_assert(FusedSetLocal + sizeof(FusedStores) == FusedPushDouble);
static_assert(FusedDoubleArith + 4 == FusedLocalDupGet);
inline constexpr uint32_t LastFusedForm = FusedLocalGuardedGet;

class TraceOpcodeTable {
public:
    static constexpr int Refused = -1;

    // Inline operands: 0, 1, 2, 4 (debug), Refused.
    static int GetOperandCount(uint8_t opcode);
    static int GetPops(uint8_t opcode);
    static int GetPushes(uint8_t opcode);
    static bool HasArgumentCount(uint8_t opcode);
    static bool HasMultiname(uint8_t opcode);
    // Whether the opcode is one the VM writes only into traced code.
    static bool IsTracedOnly(uint8_t opcode);
    // The code names an instruction of the published set (supported or not); any other code is
    // an illegal opcode wherever it stands, reached or not.
    static bool IsInstruction(uint8_t opcode);
    static uint16_t GetEntry(uint8_t opcode);
};

} // namespace Vantorium::Wqo
