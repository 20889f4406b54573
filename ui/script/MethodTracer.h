// MethodTracer: turns a method body's ABC byte code into traced code in one forward pass, modelling
// the types on the operand stack, the scope stack and in the registers. Branches become word
// offsets, exception ranges word positions, unreachable code and type-only instructions vanish, and
// arithmetic, comparisons and local increments whose operand types are proven become the VM's typed
// forms. Every operand of the code is checked against the body's declared limits and the file's
// pools, and every path that reaches an instruction must arrive with the operand and scope depths
// recorded there, so traced code never reads or writes outside the frame's areas. A refused body
// leaves a VerifyError pending and empty code, and is traced again on its next call.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/script/TraceBlock.h"
#include "ui/script/TracedMethod.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium::Wqo {

struct AbcMethodBody;
struct ScriptSlotRecord;
class ScriptAbcFile;
class ScriptTraits;
class ScriptVM;

class MethodTracer {
public:
    // The VerifyError numbers the tracer raises.
    enum : int32_t {
        UnsupportedOpcode = 1001,
        IllegalOpcode = 1011,
        ClassNotFound = 1014,
        ScopeOverflow = 1017,
        ScopeUnderflow = 1018,
        ScopeIndexOutOfRange = 1019,
        FallsOffEnd = 1020,
        BadBranchTarget = 1021,
        StackOverflow = 1023,
        StackUnderflow = 1024,
        BadRegister = 1025,
        BadMethodOrClass = 1027,
        DepthMismatch = 1030,
        ScopeJoinFailed = 1031,
        PoolIndexOutOfRange = 1032,
        BadExceptionRange = 1054,
        TypeJoinFailed = 1068,
        IllegalMultiname = 1078,
    };

    // Traces body bodyIndex of the file into out (emptied first); origin is the traits of
    // register 0 (null: Object). False with the VerifyError pending and out empty.
    // With fuse set, the loop tests and the stores of typed results the interpreter runs as one
    // instruction are fused and pushdouble carries its double (see FusedForm); the words are
    // otherwise the same.
    static bool Trace(ScriptAbcFile& file, uint32_t bodyIndex, ScriptTraits* origin, TracedMethod& out,
                      bool fuse = false);

    // Advances cursor from its value to the first record whose range holds word position p (both
    // ends included); false when none is left.
    static bool FindExceptionHandler(const ArrayData<AbcExceptionInfo>& table, uint64_t p, size_t& cursor);

    ~MethodTracer();
    MethodTracer(const MethodTracer&) = delete;
    MethodTracer& operator=(const MethodTracer&) = delete;

private:
    static constexpr uint64_t Unmapped = ~uint64_t(0);
    // The largest operand, register or scope area a frame can have.
    static constexpr int32_t MaxArea = 65471;
    // The values all block states may hold together (32 MB).
    static constexpr uint64_t MaxStateValues = uint64_t(1) << 20;

    MethodTracer(ScriptAbcFile& file, uint32_t bodyIndex, TracedMethod& out);

    bool Run(ScriptTraits* origin);
    bool BuildEntryState(ScriptTraits* origin);
    bool PrepareExceptionBlocks();
    bool TraceBlocks();
    bool TraceInstruction(uint8_t opcode);
    bool Finish();
    void Fuse();

    // ---- errors ----
    bool Fail(int32_t number);
    // Raises the VM's MemoryError (1000).
    bool FailMemory();
    bool Failed() const;

    // ---- reading ----
    bool ReadU30(uint32_t& out);
    bool ReadS24(int32_t& out);
    bool ReadU8(uint32_t& out);
    // Steps over an instruction's operands without emitting; false when they pass the code end.
    bool SkipOperands(uint8_t opcode);

    // ---- emission ----
    bool Emit(uint64_t opcode);
    bool EmitWord(uint64_t word);
    void RemoveLastInstruction();
    void OverwriteOpcode(uint64_t opcode);
    uint64_t LastOpcode() const;
    void BeginInstruction(uint32_t position);

    // ---- blocks ----
    TraceBlock* FindBlock(uint32_t position) const;
    bool SetBlockState(TraceBlock& block, const TraceState& state);
    TraceBlock* GetBlock(uint32_t position, bool* created);
    bool EnterBlock(TraceBlock& block);
    bool MergeBlock(TraceBlock& block);
    bool SkipDeadCode();
    bool BlockAfterTransfer(uint32_t position);
    // Marks every position a branch at or after it names (BackTargets).
    void MarkBackwardTargets();
    bool RecordBranch(uint32_t base, int32_t offset, int64_t adjustment);

    // ---- the type model ----
    ScriptTraits* TypeOf(const ScriptValue& value) const;
    static uint32_t NullabilityOf(const ScriptValue& value);
    ScriptValue MakeType(ScriptTraits* traits, uint32_t nullability) const;
    bool Is(const ScriptValue& value, int builtin) const;
    bool IsNumeric(const ScriptValue& value) const;
    bool IsValueType(ScriptTraits* traits) const;
    bool IsNullish(const ScriptValue& value) const;
    bool JoinValue(ScriptValue& into, const ScriptValue& incoming);
    ScriptTraits* ResolveInstance(int64_t multiname);
    // The type getslot id pushes from an object of the given type: the slot's unboxed kind when the
    // object is an activation, else Object.
    ScriptValue SlotType(const ScriptValue& object, uint32_t id) const;

    // ---- the state ----
    bool Push(const ScriptValue& value);
    bool PushType(int builtin, uint32_t nullability);
    bool Pop(size_t count);
    ScriptValue& Top(size_t fromTop = 0) { return Cur.Operands[Cur.Operands.GetSize() - 1 - fromTop]; }
    bool CheckRegister(uint32_t reg);
    bool CheckMultiname(uint32_t index, uint32_t* runtimeParts);
    void SetRegister(uint32_t reg, const ScriptValue& value);

    // ---- opcode handlers ----
    bool TraceGeneric(uint8_t opcode);
    bool TraceBranch(uint8_t opcode);
    bool TraceLookupSwitch();
    bool FuseLocalIncrement(uint32_t reg);
    bool TraceAdd(uint8_t opcode);
    bool TraceGlobalScope();
    bool TraceCoerce();
    bool TraceConvert(uint8_t opcode);
    bool NextOpcodeIs(uint8_t opcode) const;
    bool TraceApplyType();
    bool TraceAsType(uint8_t opcode);

    // ---- member specialisation ----
    // The fixed member a static multiname names on a receiver whose traits are known; false (and
    // nothing pending) when the access must stay generic.
    struct FixedMember {
        ScriptTraits* Traits = nullptr;
        ScriptSlotRecord* Record = nullptr;
        uint64_t SlotWord = 0;
    };
    bool FindFixedMember(const ScriptValue& receiver, uint32_t index, FixedMember& out);
    // Each answers false, with Pos unchanged, when the instruction goes to the generic handler.
    bool SpecialiseGetProperty();
    // getproperty of a typed vector by an int or uint index: the generic form, typed by the
    // vector's elements.
    bool TraceVectorRead();
    bool SpecialiseSetProperty(uint8_t opcode);
    bool SpecialiseCall(uint8_t opcode);
    // The type a read of the data slot pushes.
    ScriptValue SlotRecordType(const ScriptSlotRecord& record);
    // The declared result of the method the record binds, when no subclass can replace it.
    ScriptValue MethodResultType(const FixedMember& member);

    ScriptAbcFile& File;
    ScriptVM& VM;
    const AbcMethodBody& Body;
    const uint32_t BodyIndex;
    TracedMethod& Out;
    const uint8_t* pCode;
    uint32_t Length;
    uint32_t Pos = 0;
    uint32_t InstrStart = 0;
    bool LastTransfers = false;
    uint64_t StateValues = 0;
    TraceState Entry;
    TraceState Cur;
    TraceBlock* pCurrent = nullptr;
    ArrayData<TraceBlock*> Blocks{nullptr, 338};
    ArrayData<uint64_t> PositionMap{nullptr, 338};
    // Operand and scope depth recorded at each traced instruction start (-1: none).
    ArrayData<int32_t> StackDepths{nullptr, 338};
    ArrayData<int32_t> ScopeDepths{nullptr, 338};
    ArrayData<uint8_t> Starts{nullptr, 338};
    // Positions that a branch at or after them names: reached even when they follow a transfer.
    ArrayData<uint8_t> BackTargets{nullptr, 338};
    ArrayData<size_t> InstructionStarts{nullptr, 338};
    struct FixUp {
        size_t Word;
        int64_t Adjustment;
    };
    ArrayData<FixUp> FixUps{nullptr, 338};
    // Forward targets of branches in code nothing reaches: each must still be an instruction start.
    ArrayData<uint32_t> DeadTargets{nullptr, 338};
};

} // namespace Vantorium::Wqo
