#include "ui/script/MethodTracer.h"

#include "ui/script/AbcFile.h"
#include "ui/script/AbcMultiname.h"
#include "ui/script/AbcTrait.h"
#include "ui/script/ActivationTraits.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptNamespaceSet.h"
#include "ui/script/ScriptSlotRecord.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/TraceOpcodeTable.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/VectorClass.h"
#include "ui/script/classes/flash/utils/Proxy.h"

#include <cstring>
#include <new>

namespace Vantorium::Wqo {

namespace {

using B = ScriptVM::Builtin;

enum Op : uint8_t {
    OpBkpt = 0x01,
    OpNop = 0x02,
    OpThrow = 0x03,
    OpKill = 0x08,
    OpLabel = 0x09,
    OpJump = 0x10,
    OpIfTrue = 0x11,
    OpIfFalse = 0x12,
    OpLookupSwitch = 0x1B,
    OpPushWith = 0x1C,
    OpPopScope = 0x1D,
    OpPushNull = 0x20,
    OpPushUndefined = 0x21,
    OpPushByte = 0x24,
    OpPushShort = 0x25,
    OpPushTrue = 0x26,
    OpPushFalse = 0x27,
    OpPushNaN = 0x28,
    OpPop = 0x29,
    OpDup = 0x2A,
    OpSwap = 0x2B,
    OpPushString = 0x2C,
    OpPushInt = 0x2D,
    OpPushUInt = 0x2E,
    OpPushDouble = 0x2F,
    OpPushScope = 0x30,
    OpPushNamespace = 0x31,
    OpHasNext2 = 0x32,
    OpNewFunction = 0x40,
    OpReturnVoid = 0x47,
    OpReturnValue = 0x48,
    OpNewObject = 0x55,
    OpNewArray = 0x56,
    OpNewClass = 0x58,
    OpNewCatch = 0x5A,
    OpFindDef = 0x5F,
    OpGetLocal = 0x62,
    OpSetLocal = 0x63,
    OpGetGlobalScope = 0x64,
    OpGetScopeObject = 0x65,
    OpGetSlot = 0x6C,
    OpSetSlot = 0x6D,
    OpGetGlobalSlot = 0x6E,
    OpSetGlobalSlot = 0x6F,
    OpConvertS = 0x70,
    OpConvertI = 0x73,
    OpConvertU = 0x74,
    OpConvertD = 0x75,
    OpConvertB = 0x76,
    OpCallProperty = 0x46,
    OpCallPropVoid = 0x4F,
    OpApplyType = 0x53,
    OpSetProperty = 0x61,
    OpGetProperty = 0x66,
    OpInitProperty = 0x68,
    OpCoerce = 0x80,
    OpCoerceB = 0x81,
    OpCoerceA = 0x82,
    OpCoerceI = 0x83,
    OpCoerceD = 0x84,
    OpCoerceU = 0x88,
    OpCoerceO = 0x89,
    OpAsType = 0x86,
    OpAsTypeLate = 0x87,
    OpCoerceS = 0x85,
    OpNegate = 0x90,
    OpIncrement = 0x91,
    OpIncLocal = 0x92,
    OpDecrement = 0x93,
    OpDecLocal = 0x94,
    OpNot = 0x96,
    OpAddD = 0x9B,
    OpAdd = 0xA0,
    OpIncrementI = 0xC0,
    OpDecrementI = 0xC1,
    OpIncLocalI = 0xC2,
    OpDecLocalI = 0xC3,
    OpNegateI = 0xC4,
    OpDebug = 0xEF,
    OpDebugLine = 0xF0,
    OpDebugFile = 0xF1,
    OpTimestamp = 0xF3,
};

// Receivers whose classes answer property reads and writes themselves (a Proxy's handlers, a
// Dictionary's keys, XML's children) never take a guarded slot form.
bool AnswersNamesItself(ScriptTraits* traits)
{
    for (ScriptTraits* t = traits; t; t = t->GetParent()) {
        const uint32_t type = t->GetTypeNumber();
        if (type == ScriptTraits::Type_Dictionary || type == ScriptTraits::Type_XML ||
            type == ScriptTraits::Type_XMLList || t->GetTypeDesc() == &ProxyClass::TypeDesc)
            return true;
    }
    return false;
}

constexpr uint64_t SubclassesPass = uint64_t(1) << 63;

// The VM's typed comparison branches, by input code 12-26: int forms, then Number forms.
constexpr uint8_t IntBranch[15] = {138, 139, 140, 141, 0, 0, 0, 142, 159, 158, 157, 156, 143, 142, 159};
constexpr uint8_t NumberBranch[15] = {200, 201, 202, 203, 0, 0, 0, 204, 191, 190, 189, 188, 205, 204, 191};

} // namespace

// ---------------------------------------------------------------------------------------------
// entry

bool MethodTracer::Trace(ScriptAbcFile& file, uint32_t bodyIndex, ScriptTraits* origin, TracedMethod& out,
                         bool fuse)
{
    out.Code.Clear();
    out.Exceptions.Clear();
    for (TracedMethod::CallSite& site : out.CallSites) site = TracedMethod::CallSite();
    const AbcFile& data = file.GetData();
    if (bodyIndex >= data.MethodBodies.GetSize()) {
        file.GetVM().ThrowVerifyError(ScriptError(BadMethodOrClass, file.GetVM()));
        return false;
    }
    MethodTracer tracer(file, bodyIndex, out);
    if (tracer.Run(origin)) {
        if (fuse) tracer.Fuse();
        return true;
    }
    out.Code.Clear();
    out.Exceptions.Clear();
    return false;
}

bool MethodTracer::FindExceptionHandler(const ArrayData<AbcExceptionInfo>& table, uint64_t p, size_t& cursor)
{
    for (; cursor < table.GetSize(); ++cursor) {
        const AbcExceptionInfo& record = table[cursor];
        if (uint64_t(record.From) <= p && p <= uint64_t(record.To)) return true;
    }
    return false;
}

MethodTracer::MethodTracer(ScriptAbcFile& file, uint32_t bodyIndex, TracedMethod& out)
    : File(file), VM(file.GetVM()), Body(*file.GetData().MethodBodies[bodyIndex]), BodyIndex(bodyIndex), Out(out),
      pCode(Body.pCode), Length(Body.CodeLength)
{
}

MethodTracer::~MethodTracer()
{
    for (size_t i = 0; i < Blocks.GetSize(); ++i) delete Blocks[i];
}

bool MethodTracer::Fail(int32_t number)
{
    if (!VM.IsExceptionPending()) VM.ThrowVerifyError(ScriptError(number, VM));
    return false;
}

bool MethodTracer::FailMemory()
{
    if (!VM.IsExceptionPending())
        VM.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, VM), ScriptVM::ErrorClass::MemoryError);
    return false;
}

bool MethodTracer::Failed() const { return VM.IsExceptionPending(); }

bool MethodTracer::SetBlockState(TraceBlock& block, const TraceState& state)
{
    // Each block keeps a copy of every register: a body with many registers and many branch
    // targets is refused before its copies outgrow the budget.
    StateValues += state.Registers.GetSize() + state.Operands.GetSize() + state.Scopes.GetSize();
    if (StateValues > MaxStateValues || !block.State.CopyFrom(state)) return FailMemory();
    block.Established = true;
    return true;
}

bool MethodTracer::Run(ScriptTraits* origin)
{
    // The frame's areas hold at most this many values each; a body declaring more cannot run.
    if (Body.MaxStack < 0 || Body.MaxStack > MaxArea) return Fail(StackOverflow);
    if (Body.LocalCount < 0 || Body.LocalCount > MaxArea) return Fail(BadRegister);
    if (Body.InitScopeDepth < 0 || Body.MaxScopeDepth < 0 || Body.MaxScopeDepth > MaxArea) return Fail(ScopeOverflow);
    if (Length == 0) return Fail(FallsOffEnd);
    if (!PositionMap.Resize(Length) || !StackDepths.Resize(Length) || !ScopeDepths.Resize(Length) ||
        !Starts.Resize(Length) || !BackTargets.Resize(Length) || !Out.Code.Reserve(Length) ||
        !InstructionStarts.Reserve(Length))
        return FailMemory();
    for (uint32_t i = 0; i < Length; ++i) {
        PositionMap[i] = Unmapped;
        StackDepths[i] = -1;
        ScopeDepths[i] = -1;
        Starts[i] = 0;
        BackTargets[i] = 0;
    }
    MarkBackwardTargets();
    if (!BuildEntryState(origin) || !PrepareExceptionBlocks()) return false;
    if (!TraceBlocks()) return false;
    return Finish();
}

bool MethodTracer::BuildEntryState(ScriptTraits* origin)
{
    const AbcFile& data = File.GetData();
    if (Body.Method < 0 || size_t(Body.Method) >= data.Methods.GetSize()) return Fail(BadMethodOrClass);
    const AbcMethodInfo& method = *data.Methods[size_t(Body.Method)];
    const size_t params = method.ParamTypes.GetSize();
    const uint64_t registers = method.GetFrameRegisterCount(Body.LocalCount);
    if (registers > MaxArea) return Fail(BadRegister);
    if (!Entry.Registers.Resize(size_t(registers)) || !Entry.Written.Resize(size_t(registers)))
        return FailMemory();
    for (size_t i = 0; i < Entry.Written.GetSize(); ++i) Entry.Written[i] = 0;
    ScriptTraits* self = origin ? origin : VM.GetObjectTraits();
    Entry.Registers[0] = MakeType(self, TraceState::MayBeNull);
    Entry.Written[0] = 1;
    for (size_t i = 0; i < params; ++i) {
        ScriptTraits* type = ResolveInstance(method.ParamTypes[i]);
        if (!type) return Fail(ClassNotFound);
        Entry.Registers[i + 1] = MakeType(type, IsValueType(type) ? TraceState::NotNull : TraceState::MayBeNull);
        Entry.Written[i + 1] = 1;
    }
    if (method.Flags & (AbcMethodInfo::Flag_NeedRest | AbcMethodInfo::Flag_NeedArguments)) {
        Entry.Registers[params + 1] = MakeType(VM.GetBuiltinTraits(B::Array), TraceState::NotNull);
        Entry.Written[params + 1] = 1;
    }
    bool created = false;
    TraceBlock* block = GetBlock(0, &created);
    if (!block) return FailMemory();
    return SetBlockState(*block, Entry);
}

bool MethodTracer::PrepareExceptionBlocks()
{
    const size_t multinames = File.GetData().ConstPool.Multinames.GetSize();
    for (size_t i = 0; i < Body.Exceptions.GetSize(); ++i) {
        const AbcExceptionInfo& record = Body.Exceptions[i];
        if (record.From < 0 || record.From > record.To || uint32_t(record.To) > Length || record.Target < 0 ||
            uint32_t(record.Target) >= Length)
            return Fail(BadExceptionRange);
        if (record.ExceptionType < 0 || size_t(record.ExceptionType) >= multinames || record.VariableName < 0 ||
            size_t(record.VariableName) >= multinames)
            return Fail(PoolIndexOutOfRange);
        bool created = false;
        TraceBlock* start = GetBlock(uint32_t(record.From), &created);
        TraceBlock* handler = GetBlock(uint32_t(record.Target), &created);
        if (!start || !handler) return FailMemory();
        start->Flags |= TraceBlock::RangeStart;
        ScriptValue caught;
        if (record.ExceptionType == 0) {
            caught = MakeType(VM.GetObjectTraits(), TraceState::MayBeNull);
        } else {
            ScriptTraits* type = ResolveInstance(record.ExceptionType);
            if (!type) return Fail(ClassNotFound);
            caught = MakeType(type, IsValueType(type) ? TraceState::NotNull : TraceState::MayBeNull);
        }
        if (handler->Flags & TraceBlock::Handler) continue; // the first record names its state
        // A handler at the entry would be reached with an empty stack on entry and with the
        // caught value when it catches: two depths for one block.
        if (handler->Established) return Fail(DepthMismatch);
        handler->Flags |= TraceBlock::Handler;
        // A handler starts from the entry registers with the caught value alone on its stacks.
        if (!SetBlockState(*handler, Entry)) return false;
        if (!handler->State.Operands.PushBack(caught)) return FailMemory();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// blocks

TraceBlock* MethodTracer::FindBlock(uint32_t position) const
{
    size_t lo = 0;
    size_t hi = Blocks.GetSize();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (Blocks[mid]->Position < position) lo = mid + 1;
        else hi = mid;
    }
    return lo < Blocks.GetSize() && Blocks[lo]->Position == position ? Blocks[lo] : nullptr;
}

TraceBlock* MethodTracer::GetBlock(uint32_t position, bool* created)
{
    size_t lo = 0;
    size_t hi = Blocks.GetSize();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (Blocks[mid]->Position < position) lo = mid + 1;
        else hi = mid;
    }
    *created = false;
    if (lo < Blocks.GetSize() && Blocks[lo]->Position == position) return Blocks[lo];
    auto* block = new (std::nothrow) TraceBlock;
    if (!block) return nullptr;
    block->Position = position;
    if (!Blocks.InsertAt(lo, block)) {
        delete block;
        return nullptr;
    }
    *created = true;
    return block;
}

bool MethodTracer::EnterBlock(TraceBlock& block)
{
    pCurrent = &block;
    if (!Cur.CopyFrom(block.State)) return FailMemory();
    return true;
}

bool MethodTracer::MergeBlock(TraceBlock& block)
{
    pCurrent = &block;
    if (!block.Established) {
        block.Flags &= uint8_t(~TraceBlock::DeadCode);
        return SetBlockState(block, Cur);
    }
    TraceState& state = block.State;
    // Every path into a block must bring the depths the block was traced with.
    if (state.Operands.GetSize() != Cur.Operands.GetSize() || state.Scopes.GetSize() != Cur.Scopes.GetSize())
        return Fail(DepthMismatch);
    for (size_t i = 0; i < state.Operands.GetSize(); ++i)
        if (!JoinValue(state.Operands[i], Cur.Operands[i])) return Fail(TypeJoinFailed);
    for (size_t i = 0; i < state.Scopes.GetSize(); ++i) {
        const bool with = (state.Scopes[i].GetFlags() & TraceState::WithScope) != 0;
        if (with != ((Cur.Scopes[i].GetFlags() & TraceState::WithScope) != 0) ||
            !JoinValue(state.Scopes[i], Cur.Scopes[i])) {
            Fail(TypeJoinFailed);
            VM.ClearExceptionPending();
            return Fail(ScopeJoinFailed);
        }
        if (with) state.Scopes[i].SetFlags(state.Scopes[i].GetFlags() | TraceState::WithScope);
    }
    for (size_t r = 0; r < state.Registers.GetSize(); ++r) {
        if (!Cur.Written[r]) continue;
        if (!state.Written[r]) state.Registers[r] = Cur.Registers[r];
        else if (!JoinValue(state.Registers[r], Cur.Registers[r])) return Fail(TypeJoinFailed);
        state.Written[r] = 1;
    }
    if (!Cur.CopyFrom(state)) return FailMemory();
    return true;
}

void MethodTracer::MarkBackwardTargets()
{
    // Instructions follow one another from the start whatever reaches them, so one walk finds the
    // starts the trace will meet. Where the bytes stop being code the trace itself refuses them.
    const uint32_t saved = Pos;
    Pos = 0;
    while (Pos < Length) {
        const uint32_t start = Pos;
        const uint8_t opcode = pCode[Pos++];
        if (!TraceOpcodeTable::IsInstruction(opcode)) break;
        const auto mark = [&](int64_t target) {
            if (target >= 0 && target <= int64_t(start)) BackTargets[size_t(target)] = 1;
        };
        int32_t offset = 0;
        if (opcode == OpLookupSwitch) {
            uint32_t count = 0;
            if (!ReadS24(offset) || !ReadU30(count) || (uint64_t(count) + 1) * 3 > uint64_t(Length - Pos)) break;
            mark(int64_t(start) + offset);
            for (uint64_t i = 0; i <= count; ++i) {
                ReadS24(offset);
                mark(int64_t(start) + offset);
            }
        } else if (opcode >= 0x0C && opcode <= 0x1A) {
            if (!ReadS24(offset)) break;
            mark(int64_t(Pos) + offset);
        } else if (!SkipOperands(opcode)) {
            break;
        }
    }
    Pos = saved;
}

bool MethodTracer::BlockAfterTransfer(uint32_t position)
{
    LastTransfers = true;
    if (position >= Length) return true;
    bool created = false;
    TraceBlock* block = GetBlock(position, &created);
    if (!block) return FailMemory();
    if (!created) return true;
    // Only a later branch can come back here (a loop head or switch case, with or without a
    // label): it is traced with the state at the transfer and may not run off the end. A label or
    // debug record alone is no such branch: compilers write them before dead code too, after a
    // throw or return in a catch block, whose scope depth no live path brings.
    if (BackTargets[position]) {
        if (!SetBlockState(*block, Cur)) return false;
    } else {
        block->Flags |= TraceBlock::DeadCode;
    }
    return true;
}

bool MethodTracer::SkipDeadCode()
{
    while (pCurrent && !pCurrent->Established && Pos < Length) {
        const uint32_t start = Pos;
        if (BackTargets[start]) {
            // A later branch comes back here: the code from here on is live after all.
            bool created = false;
            TraceBlock* block = GetBlock(start, &created);
            if (!block) return FailMemory();
            if (!block->Established && !SetBlockState(*block, Cur)) return false;
            pCurrent = block;
            return EnterBlock(*block);
        }
        Starts[start] = 1;
        PositionMap[start] = Out.Code.GetSize();
        const uint8_t opcode = pCode[Pos++];
        // Code nothing reaches is not traced, but it must still be code.
        if (!TraceOpcodeTable::IsInstruction(opcode)) return Fail(IllegalOpcode);
        if (!SkipOperands(opcode)) return Fail(FallsOffEnd);
        if (opcode >= 0x0C && opcode <= 0x1A) {
            // The offset just read: its branch must land on an instruction all the same.
            const int32_t offset = int32_t(uint32_t(pCode[Pos - 3]) | uint32_t(pCode[Pos - 2]) << 8 |
                                           uint32_t(int8_t(pCode[Pos - 1])) << 16);
            const int64_t target = int64_t(Pos) + offset;
            if (target < 0 || target >= int64_t(Length) || (target <= int64_t(start) && !Starts[size_t(target)]))
                return Fail(BadBranchTarget);
            if (target > int64_t(start) && !DeadTargets.PushBack(uint32_t(target))) return FailMemory();
        }
        if (TraceBlock* block = FindBlock(Pos); block && Pos < Length) {
            pCurrent = block;
            if (block->Established && !EnterBlock(*block)) return false;
        }
    }
    return true;
}

bool MethodTracer::RecordBranch(uint32_t base, int32_t offset, int64_t adjustment)
{
    const int64_t target = int64_t(base) + offset;
    if (target < 0 || target >= int64_t(Length)) return Fail(BadBranchTarget);
    if (uint32_t(target) <= InstrStart) {
        // Backward: the target was stepped over already; it must be an instruction start, and the
        // loop must come back with the depths the code there was traced with.
        if (!Starts[size_t(target)]) return Fail(BadBranchTarget);
        size_t landing = size_t(target);
        while (landing <= InstrStart && StackDepths[landing] < 0) ++landing;
        if (landing > InstrStart) return Fail(BadBranchTarget);
        if (size_t(StackDepths[landing]) != Cur.Operands.GetSize() ||
            size_t(ScopeDepths[landing]) != Cur.Scopes.GetSize())
            return Fail(DepthMismatch);
        const int64_t word = int64_t(PositionMap[size_t(target)]) + adjustment - int64_t(Out.Code.GetSize());
        return EmitWord(uint64_t(word));
    }
    bool created = false;
    TraceBlock* block = GetBlock(uint32_t(target), &created);
    if (!block) return FailMemory();
    if (!block->Established) {
        block->Flags &= uint8_t(~TraceBlock::DeadCode);
        if (!SetBlockState(*block, Cur)) return false;
    } else if (block->State.Operands.GetSize() != Cur.Operands.GetSize() ||
               block->State.Scopes.GetSize() != Cur.Scopes.GetSize()) {
        return Fail(DepthMismatch);
    }
    if (!FixUps.PushBack({Out.Code.GetSize(), adjustment})) return FailMemory();
    return EmitWord(uint64_t(target));
}

// ---------------------------------------------------------------------------------------------
// the main loop

bool MethodTracer::TraceBlocks()
{
    Pos = 0;
    if (!EnterBlock(*FindBlock(0))) return false;
    while (Pos < Length && !Failed()) {
        if (TraceBlock* block = FindBlock(Pos); block && block != pCurrent) {
            const bool live = pCurrent && pCurrent->Established && !LastTransfers;
            if (live) {
                if (!MergeBlock(*block)) return false;
            } else {
                pCurrent = block;
                if (block->Established && !EnterBlock(*block)) return false;
            }
        }
        if (!SkipDeadCode()) return false;
        if (Pos >= Length) break;
        if (TraceBlock* block = FindBlock(Pos); block && block != pCurrent) continue;
        InstrStart = Pos;
        BeginInstruction(Pos);
        LastTransfers = false;
        const uint8_t opcode = pCode[Pos++];
        if (!TraceInstruction(opcode)) return Fail(UnsupportedOpcode);
    }
    if (Failed()) return false;
    // A live path that reaches the end would run past the code. Records and labels left after
    // the last transfer, which no branch reaches, are dead code and not such a path.
    if (pCurrent && pCurrent->Established && !LastTransfers) return Fail(FallsOffEnd);
    return true;
}

void MethodTracer::BeginInstruction(uint32_t position)
{
    Starts[position] = 1;
    PositionMap[position] = Out.Code.GetSize();
    StackDepths[position] = int32_t(Cur.Operands.GetSize());
    ScopeDepths[position] = int32_t(Cur.Scopes.GetSize());
}

bool MethodTracer::Finish()
{
    for (size_t i = 0; i < DeadTargets.GetSize(); ++i)
        if (!Starts[DeadTargets[i]]) return Fail(BadBranchTarget);
    for (size_t i = 0; i < FixUps.GetSize(); ++i) {
        const size_t w = FixUps[i].Word;
        const uint64_t target = Out.Code[w];
        if (target >= Length || PositionMap[target] == Unmapped) return Fail(BadBranchTarget);
        Out.Code[w] = uint64_t(int64_t(PositionMap[target]) + FixUps[i].Adjustment - int64_t(w));
    }
    // A record's end may be the code end; it then covers up to the last word.
    const auto map = [this](int32_t position) -> int64_t {
        if (uint32_t(position) >= Length) return int64_t(Out.Code.GetSize());
        for (uint32_t p = uint32_t(position); p < Length; ++p)
            if (PositionMap[p] != Unmapped) return int64_t(PositionMap[p]);
        return int64_t(Out.Code.GetSize());
    };
    for (size_t i = 0; i < Body.Exceptions.GetSize(); ++i) {
        const AbcExceptionInfo& record = Body.Exceptions[i];
        if (PositionMap[size_t(record.Target)] == Unmapped) return Fail(BadExceptionRange);
        AbcExceptionInfo traced = record;
        traced.From = int32_t(map(record.From));
        traced.To = int32_t(map(record.To));
        traced.Target = int32_t(PositionMap[size_t(record.Target)]);
        if (!Out.Exceptions.PushBack(traced)) return FailMemory();
    }
    return true;
}

void MethodTracer::Fuse()
{
    const auto form = [](uint64_t word, const uint8_t* codes, size_t count) -> int64_t {
        for (size_t i = 0; i < count; ++i)
            if (word == codes[i]) return int64_t(i);
        return -1;
    };
    const auto isGetLocal = [](uint64_t word) { return word >= 208 && word <= 211; };
    const auto isSetLocal = [](uint64_t word) { return word >= 212 && word <= 215; };
    const size_t count = InstructionStarts.GetSize();
    for (size_t i = 0; i + 1 < count; ++i) {
        const size_t at = InstructionStarts[i];
        const uint64_t word = Out.Code[at];
        if (word == OpPushDouble) {
            const double value = File.GetData().ConstPool.GetDouble(uint32_t(Out.Code[at + 1]));
            const bool arith = InstructionStarts[i + 1] == at + 2 && Out.Code[at + 2] >= 124 && Out.Code[at + 2] <= 127;
            Out.Code[at] = arith ? FusedDoubleArith + (Out.Code[at + 2] - 124) : uint64_t(FusedPushDouble);
            std::memcpy(&Out.Code[at + 1], &value, sizeof value);
            continue;
        }
        // getlocal (either form), then dup and getproperty, or the guarded slot read.
        const bool shortLocal = isGetLocal(word);
        if ((shortLocal || word == OpGetLocal) && i + 2 < count) {
            const size_t length = shortLocal ? 1 : 2;
            const size_t next = at + length;
            const uint64_t reg = shortLocal ? word - 208 : Out.Code[at + 1];
            const uint64_t fused = (reg << 32) | (shortLocal ? 0 : uint64_t(1) << 63);
            if (InstructionStarts[i + 1] == next && reg < (uint64_t(1) << 31)) {
                if (Out.Code[next] == OpDup && InstructionStarts[i + 2] == next + 1 &&
                    Out.Code[next + 1] == OpGetProperty) {
                    Out.Code[at] = fused | FusedLocalDupGet;
                    continue;
                }
                if (Out.Code[next] == GuardedGetSlot) {
                    Out.Code[at] = fused | FusedLocalGuardedGet;
                    continue;
                }
            }
        }
        if (InstructionStarts[i + 1] != at + 1) continue;
        if (isGetLocal(word) && i + 2 < count && InstructionStarts[i + 2] == at + 2 && isGetLocal(Out.Code[at + 1])) {
            const int64_t branch = form(Out.Code[at + 2], FusedBranches, sizeof(FusedBranches));
            if (branch >= 0) Out.Code[at] = ((word - 208) << 32) | (FusedLocalsBranch + uint64_t(branch));
        } else if (isGetLocal(word) && Out.Code[at + 1] == OpConvertD) {
            Out.Code[at] = ((word - 208) << 32) | FusedLocalNumber;
        } else if (isSetLocal(Out.Code[at + 1])) {
            const int64_t store = form(word, FusedStores, sizeof(FusedStores));
            if (store >= 0) Out.Code[at] = ((Out.Code[at + 1] - 212) << 32) | (FusedSetLocal + uint64_t(store));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// reading and emission

bool MethodTracer::ReadU8(uint32_t& out)
{
    if (Pos >= Length) return false;
    out = pCode[Pos++];
    return true;
}

bool MethodTracer::ReadU30(uint32_t& out)
{
    uint64_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        if (Pos >= Length) return false;
        const uint8_t b = pCode[Pos++];
        value |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) {
            out = uint32_t(value & 0x3FFFFFFF);
            return true;
        }
    }
    return false;
}

bool MethodTracer::ReadS24(int32_t& out)
{
    if (Length - Pos < 3 || Pos > Length) return false;
    const uint32_t v = uint32_t(pCode[Pos]) | uint32_t(pCode[Pos + 1]) << 8 | uint32_t(pCode[Pos + 2]) << 16;
    Pos += 3;
    out = int32_t(v << 8) >> 8;
    return true;
}

bool MethodTracer::SkipOperands(uint8_t opcode)
{
    uint32_t u = 0;
    int32_t s = 0;
    if ((opcode >= 0x0C && opcode <= 0x1A) && opcode != OpLookupSwitch) return ReadS24(s);
    if (opcode == OpLookupSwitch) {
        uint32_t count = 0;
        if (!ReadS24(s) || !ReadU30(count)) return false;
        if ((uint64_t(count) + 1) * 3 > uint64_t(Length - Pos)) return false;
        Pos += (count + 1) * 3;
        return true;
    }
    if (opcode == OpPushByte) return ReadU8(u);
    if (opcode == OpDebug) return ReadU8(u) && ReadU30(u) && ReadU8(u) && ReadU30(u);
    const int operands = TraceOpcodeTable::GetOperandCount(opcode);
    for (int i = 0; i < operands; ++i)
        if (!ReadU30(u)) return false;
    return true;
}

bool MethodTracer::Emit(uint64_t opcode)
{
    if (!InstructionStarts.PushBack(Out.Code.GetSize())) return FailMemory();
    return EmitWord(opcode);
}

bool MethodTracer::EmitWord(uint64_t word)
{
    if (Out.Code.GetSize() == Out.Code.GetCapacity() && !Out.Code.Reserve(Out.Code.GetSize() + Out.Code.GetSize() / 4 + 4))
        return FailMemory();
    Out.Code.PushBack(word);
    return true;
}

void MethodTracer::RemoveLastInstruction()
{
    if (!InstructionStarts.GetSize()) return;
    const size_t start = InstructionStarts[InstructionStarts.GetSize() - 1];
    InstructionStarts.Resize(InstructionStarts.GetSize() - 1);
    Out.Code.Resize(start);
}

uint64_t MethodTracer::LastOpcode() const
{
    if (!InstructionStarts.GetSize()) return ~uint64_t(0);
    return Out.Code[InstructionStarts[InstructionStarts.GetSize() - 1]];
}

void MethodTracer::OverwriteOpcode(uint64_t opcode)
{
    if (InstructionStarts.GetSize()) Out.Code[InstructionStarts[InstructionStarts.GetSize() - 1]] = opcode;
}

// ---------------------------------------------------------------------------------------------
// the type model

ScriptTraits* MethodTracer::TypeOf(const ScriptValue& value) const
{
    ScriptTraits* traits = value.IsUndefined() ? VM.GetVoidTraits() : VM.GetValueTraits(value);
    if (value.IsNull()) traits = VM.GetNullTraits();
    // The any type counts as Object.
    if (traits == VM.GetBuiltinTraits(B::Class)) traits = VM.GetObjectTraits();
    return traits;
}

uint32_t MethodTracer::NullabilityOf(const ScriptValue& value)
{
    const auto kind = value.GetKind();
    if (kind == ScriptValue::Kind_InstanceTraits || kind == ScriptValue::Kind_ClassTraits)
        return (value.GetFlags() & TraceState::NullMask) >> TraceState::NullShift;
    if (value.IsNull()) return TraceState::IsNullValue;
    return value.IsUndefined() ? TraceState::MayBeNull : TraceState::NotNull;
}

ScriptValue MethodTracer::SlotType(const ScriptValue& object, uint32_t id) const
{
    // Only an activation is known exactly: no subclass can number another slot with the id.
    ScriptTraits* traits = object.GetKind() == ScriptValue::Kind_InstanceTraits ? TypeOf(object) : nullptr;
    if (traits && traits->GetTypeNumber() != ScriptTraits::Type_Activation) traits = nullptr;
    const ScriptSlotRecord* record = traits ? traits->FindSlotById(id) : nullptr;
    // Only the unboxed kinds say what the slot holds; the run-time checks of the typed forms stay.
    B type = B::Object;
    switch (record ? record->GetKind() : ScriptSlotRecord::Kind_None) {
    case ScriptSlotRecord::Kind_Boolean: type = B::Boolean; break;
    case ScriptSlotRecord::Kind_Int: type = B::Int; break;
    case ScriptSlotRecord::Kind_UInt: type = B::UInt; break;
    case ScriptSlotRecord::Kind_Number: type = B::Number; break;
    case ScriptSlotRecord::Kind_String: type = B::String; break;
    default: break;
    }
    return MakeType(VM.GetBuiltinTraits(type), TraceState::MayBeNull);
}

ScriptValue MethodTracer::MakeType(ScriptTraits* traits, uint32_t nullability) const
{
    ScriptValue value;
    const bool classSide = traits && traits->IsClassTraits();
    const auto kind = classSide ? ScriptValue::Kind_ClassTraits : ScriptValue::Kind_InstanceTraits;
    if (IsValueType(traits)) nullability = TraceState::NotNull;
    value.SetRaw(kind, uint64_t(reinterpret_cast<uintptr_t>(traits)), 0);
    value.SetFlags(uint32_t(kind) | (nullability << TraceState::NullShift));
    return value;
}

bool MethodTracer::Is(const ScriptValue& value, int builtin) const
{
    return TypeOf(value) == VM.GetBuiltinTraits(B(builtin));
}

bool MethodTracer::IsNumeric(const ScriptValue& value) const
{
    return Is(value, int(B::Int)) || Is(value, int(B::UInt)) || Is(value, int(B::Number));
}

bool MethodTracer::IsValueType(ScriptTraits* traits) const
{
    return traits && (traits == VM.GetBuiltinTraits(B::Int) || traits == VM.GetBuiltinTraits(B::UInt) ||
                      traits == VM.GetBuiltinTraits(B::Number) || traits == VM.GetBuiltinTraits(B::Boolean));
}

bool MethodTracer::IsNullish(const ScriptValue& value) const { return TypeOf(value) == VM.GetNullTraits(); }

bool MethodTracer::JoinValue(ScriptValue& into, const ScriptValue& incoming)
{
    if (into.GetFlags() == incoming.GetFlags() && into.GetPrimaryBits() == incoming.GetPrimaryBits()) return true;
    ScriptTraits* a = TypeOf(into);
    ScriptTraits* b = TypeOf(incoming);
    const uint32_t na = NullabilityOf(into);
    const uint32_t nb = NullabilityOf(incoming);
    const uint32_t joined = na == nb ? na : TraceState::MayBeNull;
    ScriptTraits* object = VM.GetObjectTraits();
    if (a == b) {
        // Two different constants of one type are only that type.
        into = MakeType(a, joined);
        return true;
    }
    if (into.IsUndefined()) {
        into = incoming;
        return true;
    }
    if (a == object) {
        into = MakeType(object, TraceState::MayBeNull);
        return true;
    }
    if (b == object) {
        into = MakeType(object, joined);
        return true;
    }
    if (IsValueType(a) && IsValueType(b) && a != VM.GetBuiltinTraits(B::Boolean) &&
        b != VM.GetBuiltinTraits(B::Boolean)) {
        into = MakeType(VM.GetBuiltinTraits(B::Number), TraceState::NotNull);
        return true;
    }
    const bool aNull = a == VM.GetNullTraits();
    const bool bNull = b == VM.GetNullTraits();
    if (aNull || bNull || incoming.IsUndefined()) {
        ScriptTraits* other = aNull ? b : a;
        if (IsNumeric(aNull ? incoming : into)) {
            into = MakeType(object, TraceState::MayBeNull);
            return true;
        }
        // A Boolean that may be null is no longer a Boolean the typed forms may assume.
        into = other == VM.GetBuiltinTraits(B::Boolean) ? MakeType(object, TraceState::MayBeNull)
                                                        : MakeType(other, TraceState::MayBeNull);
        return true;
    }
    for (ScriptTraits* t = a; t; t = t->GetParent()) t->SetFlags(t->GetFlags() | 0x80);
    ScriptTraits* common = nullptr;
    for (ScriptTraits* t = b; t && !common; t = t->GetParent())
        if (t->GetFlags() & 0x80) common = t;
    for (ScriptTraits* t = a; t; t = t->GetParent()) t->SetFlags(t->GetFlags() & ~uint64_t(0x80));
    // Types without a common class join as any value: the interpreter checks the kinds of
    // every typed form it runs, so a join never needs to refuse the code.
    into = common ? MakeType(common, joined) : MakeType(object, TraceState::MayBeNull);
    return true;
}

ScriptTraits* MethodTracer::ResolveInstance(int64_t multiname)
{
    if (multiname < 0 || size_t(multiname) >= File.GetData().ConstPool.Multinames.GetSize()) return nullptr;
    ScriptClassTraits* type = VM.ResolveMultiname(File, multiname);
    if (!type) return nullptr;
    ScriptTraits* traits = type->GetInstanceTraits();
    if (traits == VM.GetBuiltinTraits(B::Class) || type == VM.GetBuiltinClassTraits(B::Class))
        traits = VM.GetObjectTraits();
    return traits;
}

// ---------------------------------------------------------------------------------------------
// the state

bool MethodTracer::Push(const ScriptValue& value)
{
    if (Cur.Operands.GetSize() >= size_t(Body.MaxStack)) return Fail(StackOverflow);
    if (!Cur.Operands.PushBack(value)) return FailMemory();
    return true;
}

bool MethodTracer::PushType(int builtin, uint32_t nullability)
{
    return Push(MakeType(VM.GetBuiltinTraits(B(builtin)), nullability));
}

bool MethodTracer::Pop(size_t count)
{
    if (Cur.Operands.GetSize() < count) return Fail(StackUnderflow);
    Cur.Operands.Resize(Cur.Operands.GetSize() - count);
    return true;
}

bool MethodTracer::CheckRegister(uint32_t reg)
{
    return reg < Cur.Registers.GetSize() ? true : Fail(BadRegister);
}

bool MethodTracer::CheckMultiname(uint32_t index, uint32_t* runtimeParts)
{
    const auto& pool = File.GetData().ConstPool.Multinames;
    if (index == 0 || index >= pool.GetSize()) return Fail(PoolIndexOutOfRange);
    const uint8_t kind = pool[index].Kind;
    if (runtimeParts)
        *runtimeParts = ((kind & AbcMultiname::RuntimeNamespace) ? 1 : 0) + ((kind & AbcMultiname::RuntimeName) ? 1 : 0);
    return true;
}

void MethodTracer::SetRegister(uint32_t reg, const ScriptValue& value)
{
    Cur.Registers[reg] = value;
    Cur.Registers[reg].SetFlags(value.GetFlags() & ~uint32_t(TraceState::WithScope | TraceState::ClassInPlace));
    Cur.Written[reg] = 1;
}

bool MethodTracer::NextOpcodeIs(uint8_t opcode) const
{
    // A block start there is reached by other paths too and cannot be consumed.
    return Pos < Length && pCode[Pos] == opcode && !FindBlock(Pos);
}

// ---------------------------------------------------------------------------------------------
// opcodes

bool MethodTracer::TraceInstruction(uint8_t opcode)
{
    if (!TraceOpcodeTable::IsInstruction(opcode)) return Fail(IllegalOpcode);
    const int operands = TraceOpcodeTable::GetOperandCount(opcode);
    if (opcode != OpAddD && (operands == TraceOpcodeTable::Refused || TraceOpcodeTable::IsTracedOnly(opcode)))
        return Fail(UnsupportedOpcode);
    uint32_t u = 0;
    switch (opcode) {
    case 0x06: case 0x07: case 0x59: case 0x43: case 0x44:
        return Fail(UnsupportedOpcode);
    case OpKill:
        if (!ReadU30(u)) return Fail(FallsOffEnd);
        if (!CheckRegister(u)) return false;
        Cur.Registers[u].SetUndefined();
        Cur.Written[u] = 0;
        // The register must read undefined at run time as well: left as it was, it kept its old
        // value (and reference) while the code after it was typed for undefined.
        return Emit(opcode) && EmitWord(u);
    case OpLabel:
    case OpBkpt:
    case OpTimestamp:
        return true;
    case OpJump: {
        int32_t offset = 0;
        if (!ReadS24(offset)) return Fail(FallsOffEnd);
        if (!Emit(opcode) || !RecordBranch(Pos, offset, -1)) return false;
        return BlockAfterTransfer(Pos);
    }
    case OpLookupSwitch:
        return TraceLookupSwitch();
    case OpThrow:
    case OpReturnValue:
        // Neither falls through: what follows is reached only by a branch (or is dead).
        if (!Pop(1) || !Emit(opcode)) return false;
        return BlockAfterTransfer(Pos);
    case OpReturnVoid:
        return Emit(opcode) && BlockAfterTransfer(Pos);
    case OpPushWith:
    case OpPushScope: {
        if (Cur.Operands.GetSize() < 1) return Fail(StackUnderflow);
        const int64_t room = int64_t(Body.MaxScopeDepth) - int64_t(Body.InitScopeDepth);
        if (int64_t(Cur.Scopes.GetSize()) >= room) return Fail(ScopeOverflow);
        ScriptValue entry = Top();
        if (opcode == OpPushWith) entry.SetFlags(entry.GetFlags() | TraceState::WithScope);
        if (!Cur.Scopes.PushBack(entry)) return FailMemory();
        return Pop(1) && Emit(opcode);
    }
    case OpPopScope:
        if (!Cur.Scopes.GetSize()) return Fail(ScopeUnderflow);
        Cur.Scopes.Resize(Cur.Scopes.GetSize() - 1);
        return Emit(opcode);
    case OpGetScopeObject: {
        if (!ReadU30(u)) return Fail(FallsOffEnd);
        if (u >= Cur.Scopes.GetSize()) return Fail(ScopeIndexOutOfRange);
        ScriptValue entry = Cur.Scopes[u];
        entry.SetFlags(entry.GetFlags() & ~uint32_t(TraceState::WithScope));
        return Emit(opcode) && EmitWord(u) && Push(entry);
    }
    case OpPushNull: return Emit(opcode) && Push(ScriptValue::GetNull());
    case OpPushUndefined: return Emit(opcode) && Push(ScriptValue());
    case OpPushTrue:
    case OpPushFalse: {
        ScriptValue value;
        value.SetBool(opcode == OpPushTrue);
        return Emit(opcode) && Push(value);
    }
    case OpPushNaN: {
        ScriptValue value;
        value.SetNumber(__builtin_nan(""));
        return Emit(opcode) && Push(value);
    }
    case OpPushByte: {
        if (!ReadU8(u)) return Fail(FallsOffEnd);
        ScriptValue value;
        value.SetInt32(int8_t(uint8_t(u)));
        return Emit(opcode) && EmitWord(u) && Push(value);
    }
    case OpPushShort: {
        if (!ReadU30(u)) return Fail(FallsOffEnd);
        ScriptValue value;
        value.SetInt32(int32_t(int16_t(uint16_t(u))));
        return Emit(opcode) && EmitWord(u) && Push(value);
    }
    case OpPushString:
    case OpPushInt:
    case OpPushUInt:
    case OpPushDouble:
    case OpPushNamespace: {
        if (!ReadU30(u)) return Fail(FallsOffEnd);
        const AbcConstPool& pool = File.GetData().ConstPool;
        const size_t size = opcode == OpPushString ? pool.Strings.GetSize()
                            : opcode == OpPushInt  ? pool.Ints.GetSize()
                            : opcode == OpPushUInt ? pool.UInts.GetSize()
                            : opcode == OpPushDouble ? pool.DoubleCount
                                                     : pool.Namespaces.GetSize();
        if (u == 0 || u >= size) return Fail(PoolIndexOutOfRange);
        ScriptValue value;
        if (opcode == OpPushInt) value.SetInt32(pool.Ints[u]);
        else if (opcode == OpPushUInt) value.SetUInt32(pool.UInts[u]);
        else if (opcode == OpPushDouble) value.SetNumber(pool.GetDouble(u));
        else value = MakeType(VM.GetBuiltinTraits(opcode == OpPushString ? B::String : B::Namespace), TraceState::NotNull);
        return Emit(opcode) && EmitWord(u) && Push(value);
    }
    case OpPop:
    case OpDup: {
        if (Cur.Operands.GetSize() < 1) return Fail(StackUnderflow);
        const ScriptValue top = Top();
        // Values that hold no counted reference take the cheaper forms.
        const bool plain = IsValueType(TypeOf(top)) || top.IsUndefined() || IsNullish(top);
        if (!Emit(plain ? (opcode == OpPop ? 107 : 105) : opcode)) return false;
        return opcode == OpPop ? Pop(1) : Push(top);
    }
    case OpSwap:
        if (Cur.Operands.GetSize() < 2) return Fail(StackUnderflow);
        Top().Swap(Top(1));
        return Emit(opcode);
    case OpGetLocal:
    case 0xD0: case 0xD1: case 0xD2: case 0xD3: {
        if (opcode == OpGetLocal) {
            if (!ReadU30(u)) return Fail(FallsOffEnd);
        } else {
            u = opcode - 0xD0u;
        }
        if (!CheckRegister(u)) return false;
        if (FuseLocalIncrement(u)) return true;
        if (Failed()) return false;
        if (!Emit(opcode) || (opcode == OpGetLocal && !EmitWord(u))) return false;
        return Push(Cur.Registers[u]);
    }
    case OpSetLocal:
    case 0xD4: case 0xD5: case 0xD6: case 0xD7: {
        if (opcode == OpSetLocal) {
            if (!ReadU30(u)) return Fail(FallsOffEnd);
        } else {
            u = opcode - 0xD4u;
        }
        if (!CheckRegister(u)) return false;
        if (Cur.Operands.GetSize() < 1) return Fail(StackUnderflow);
        SetRegister(u, Top());
        return Emit(opcode) && (opcode != OpSetLocal || EmitWord(u)) && Pop(1);
    }
    case OpIncLocal:
    case OpDecLocal:
    case OpIncLocalI:
    case OpDecLocalI: {
        if (!ReadU30(u)) return Fail(FallsOffEnd);
        if (!CheckRegister(u)) return false;
        const bool isInt = opcode == OpIncLocalI || opcode == OpDecLocalI;
        uint64_t emitted = opcode;
        if (isInt && Is(Cur.Registers[u], int(B::Int))) emitted = opcode == OpIncLocalI ? 10 : 11;
        SetRegister(u, MakeType(VM.GetBuiltinTraits(isInt ? B::Int : B::Number), TraceState::NotNull));
        return Emit(emitted) && EmitWord(u);
    }
    case OpHasNext2: {
        uint32_t second = 0;
        if (!ReadU30(u) || !ReadU30(second)) return Fail(FallsOffEnd);
        if (!CheckRegister(u) || !CheckRegister(second)) return false;
        SetRegister(u, MakeType(VM.GetObjectTraits(), TraceState::MayBeNull));
        SetRegister(second, MakeType(VM.GetBuiltinTraits(B::Int), TraceState::NotNull));
        return Emit(opcode) && EmitWord(u) && EmitWord(second) && PushType(int(B::Boolean), TraceState::NotNull);
    }
    case OpIfTrue:
    case OpIfFalse: {
        int32_t offset = 0;
        if (!ReadS24(offset)) return Fail(FallsOffEnd);
        if (Cur.Operands.GetSize() < 1) return Fail(StackUnderflow);
        const bool typed = Is(Top(), int(B::Boolean));
        if (!Pop(1) || !Emit(typed ? (opcode == OpIfTrue ? 51 : 52) : opcode)) return false;
        return RecordBranch(Pos, offset, -1);
    }
    case OpNot:
    case OpNegate:
    case OpNegateI:
    case OpIncrementI:
    case OpDecrementI:
    case OpIncrement:
    case OpDecrement: {
        if (Cur.Operands.GetSize() < 1) return Fail(StackUnderflow);
        B result = B::Number;
        uint64_t typed = opcode;
        if (opcode == OpNot) {
            result = B::Boolean;
            if (Is(Top(), int(B::Boolean))) typed = 34;
        } else if (opcode == OpNegate) {
            if (Is(Top(), int(B::Number))) typed = 84;
        } else if (opcode == OpNegateI || opcode == OpIncrementI || opcode == OpDecrementI) {
            result = B::Int;
            if (Is(Top(), int(B::Int))) typed = opcode == OpNegateI ? 63 : opcode == OpIncrementI ? 152 : 153;
        }
        return Emit(typed) && Pop(1) && PushType(int(result), TraceState::NotNull);
    }
    case OpAdd:
    case OpAddD:
        return TraceAdd(opcode);
    case 0xA1: case 0xA2: case 0xA3:
    case 0xC5: case 0xC6: case 0xC7: {
        if (Cur.Operands.GetSize() < 2) return Fail(StackUnderflow);
        const bool ints = opcode >= 0xC5;
        const bool typed = ints ? Is(Top(), int(B::Int)) && Is(Top(1), int(B::Int))
                                : Is(Top(), int(B::Number)) && Is(Top(1), int(B::Number));
        const uint64_t form = ints ? 121 + (opcode - 0xC5u) : 125 + (opcode - 0xA1u);
        return Emit(typed ? form : opcode) && Pop(2) && PushType(int(ints ? B::Int : B::Number), TraceState::NotNull);
    }
    case OpConvertI:
    case OpConvertU:
    case OpConvertD:
    case OpConvertB:
    case OpConvertS:
    case OpCoerceS:
    case OpCoerceA:
    case OpCoerceB:
    case OpCoerceI:
    case OpCoerceD:
    case OpCoerceU:
    case OpCoerceO:
        return TraceConvert(opcode);
    case OpCoerce:
        return TraceCoerce();
    case OpNewFunction:
    case OpNewClass:
    case OpNewCatch: {
        if (!ReadU30(u)) return Fail(FallsOffEnd);
        const AbcFile& data = File.GetData();
        const size_t limit = opcode == OpNewFunction ? data.Methods.GetSize()
                             : opcode == OpNewClass  ? data.Instances.GetSize()
                                                     : Body.Exceptions.GetSize();
        if (u >= limit) return Fail(opcode == OpNewCatch ? PoolIndexOutOfRange : BadMethodOrClass);
        if (opcode == OpNewClass) {
            if (!Pop(1) || !Emit(opcode) || !EmitWord(u)) return false;
            // The class the file defines for the record, when its names and parent resolve.
            ScriptClassTraits* made = File.GetClassTraits(u);
            if (Failed()) return false;
            return made ? Push(MakeType(made, TraceState::MayBeNull)) : PushType(int(B::Object), TraceState::MayBeNull);
        }
        const B type = opcode == OpNewFunction ? B::Function : B::Object;
        return Emit(opcode) && EmitWord(u) && PushType(int(type), TraceState::NotNull);
    }
    case OpNewArray:
    case OpNewObject: {
        if (!ReadU30(u)) return Fail(FallsOffEnd);
        const uint64_t count = opcode == OpNewObject ? uint64_t(u) * 2 : u;
        if (Cur.Operands.GetSize() < count) return Fail(StackUnderflow);
        return Pop(size_t(count)) && Emit(opcode) && EmitWord(u) &&
               PushType(int(opcode == OpNewArray ? B::Array : B::Object), TraceState::NotNull);
    }
    case OpGetGlobalScope:
        return TraceGlobalScope();
    case OpGetProperty:
        if (SpecialiseGetProperty() || TraceVectorRead()) return true;
        if (Failed()) return false;
        break;
    case OpSetProperty:
    case OpInitProperty:
        if (SpecialiseSetProperty(opcode)) return true;
        if (Failed()) return false;
        break;
    case OpCallProperty:
    case OpCallPropVoid:
        if (SpecialiseCall(opcode)) return true;
        if (Failed()) return false;
        break;
    case OpFindDef: {
        // A definition is found by a name the code fixes: no run-time parts.
        uint32_t parts = 0;
        const auto start = Pos;
        if (!ReadU30(u)) return Fail(FallsOffEnd);
        if (!CheckMultiname(u, &parts)) return false;
        if (parts) return Fail(IllegalMultiname);
        Pos = start;
        break;
    }
    case OpApplyType:
        return TraceApplyType();
    case OpAsType:
    case OpAsTypeLate:
        return TraceAsType(opcode);
    case 0x35: case 0x36: case 0x37: case 0x38: case 0x39: case 0x3A: case 0x3B: case 0x3C: case 0x3D:
    case 0x3E: case 0x50: case 0x51: case 0x52:
        return Fail(UnsupportedOpcode);
    default:
        break;
    }
    if (opcode >= 0x0C && opcode <= 0x1A) return TraceBranch(opcode);
    return TraceGeneric(opcode);
}

bool MethodTracer::TraceGeneric(uint8_t opcode)
{
    // Copies the operands, checking the indexes the interpreter will use.
    uint32_t words[4] = {};
    int count = TraceOpcodeTable::GetOperandCount(opcode);
    if (opcode == OpDebug) {
        if (!ReadU8(words[0]) || !ReadU30(words[1]) || !ReadU8(words[2]) || !ReadU30(words[3]))
            return Fail(FallsOffEnd);
        if (words[1] >= File.GetData().ConstPool.Strings.GetSize()) return Fail(PoolIndexOutOfRange);
        // The register a debug record names is never read: compilers name registers past the
        // body's locals there, and such code still runs.
    } else {
        for (int i = 0; i < count; ++i)
            if (!ReadU30(words[i])) return Fail(FallsOffEnd);
    }
    uint64_t pops = uint64_t(TraceOpcodeTable::GetPops(opcode));
    if (TraceOpcodeTable::HasMultiname(opcode)) {
        uint32_t parts = 0;
        if (!CheckMultiname(words[0], &parts)) return false;
        pops += parts;
    }
    if (opcode == 0xB2 || opcode == 0x86) { // istype, astype name a type
        if (!CheckMultiname(words[0], nullptr)) return false;
    }
    if (opcode == 0x6C || opcode == 0x6D || opcode == 0x6E || opcode == 0x6F) {
        if (words[0] == 0) return Fail(PoolIndexOutOfRange); // slots are numbered from 1
    }
    if (TraceOpcodeTable::HasArgumentCount(opcode)) pops += words[count - 1];
    if (Cur.Operands.GetSize() < pops) return Fail(StackUnderflow);
    // The deepest value the instruction takes: the object of nextname, the class of construct.
    const ScriptValue deepest = pops ? Top(size_t(pops - 1)) : ScriptValue();
    if (!Pop(size_t(pops)) || !Emit(opcode)) return false;
    for (int i = 0; i < count; ++i)
        if (!EmitWord(words[i])) return false;
    const int pushes = TraceOpcodeTable::GetPushes(opcode);
    if (opcode == 0x77 || opcode == 0x78) // convert_o and checkfilter leave the value as it was
        return Push(deepest);
    if (opcode == 0x42 && deepest.GetKind() == ScriptValue::Kind_ClassTraits) {
        // Constructing a class of known type gives an instance of it.
        ScriptTraits* instance = static_cast<ScriptClassTraits*>(TypeOf(deepest))->GetInstanceTraits();
        if (instance) return Push(MakeType(instance, TraceState::NotNull));
    }
    if (opcode == 0x41 && deepest.GetKind() == ScriptValue::Kind_ClassTraits) {
        // A script class or a primitive one called as a function converts its argument to its
        // type; the native classes whose call constructs (Date gives a text) stay untyped.
        ScriptTraits* instance = static_cast<ScriptClassTraits*>(TypeOf(deepest))->GetInstanceTraits();
        const bool converts = instance && ((instance->GetFlags() & ScriptTraits::Flag_ScriptDefined) ||
                                           IsValueType(instance) || instance == VM.GetBuiltinTraits(B::String));
        if (converts) return Push(MakeType(instance, TraceState::MayBeNull));
    }
    if (opcode == 0x6C) return Push(SlotType(deepest, words[0])); // getslot
    if (opcode == 0x57) { // newactivation: an object of the body's activation traits
        ScriptTraits* activation = File.GetActivationTraits(BodyIndex);
        if (activation) return Push(MakeType(activation, TraceState::NotNull));
        // Refused traits raise their error when the instruction runs, not while tracing.
        VM.ClearExceptionPending();
    }
    if (opcode == 0x1E) { // nextname: a Dictionary's keys, a vector's indexes, else names
        ScriptTraits* traits = TypeOf(deepest);
        if (traits && traits->GetTypeNumber() == ScriptTraits::Type_Dictionary && !traits->IsClassTraits())
            return PushType(int(B::Object), TraceState::MayBeNull);
        if (traits && (traits->GetFlags() & 0x01)) return PushType(int(B::UInt), TraceState::NotNull);
        return PushType(int(B::String), TraceState::MayBeNull);
    }
    B result = B::Object;
    uint32_t nullability = TraceState::MayBeNull;
    switch (opcode) {
    case 0x1F: result = B::Int; break;                                       // hasnext
    case 0x95: case 0x70: case 0x71: case 0x72: result = B::String; break;   // typeof, escapes
    case 0x97: case 0xA5: case 0xA6: case 0xA8: case 0xA9: case 0xAA: result = B::Int; break;
    case 0xA7: result = B::UInt; break;
    case 0xA4: result = B::Number; break;
    case 0xAB: case 0xAC: case 0xAD: case 0xAE: case 0xAF: case 0xB0: case 0xB1: case 0xB2: case 0xB3:
    case 0xB4: case 0x6A: result = B::Boolean; break;
    case 0x4A: case 0x57: case 0x23: case 0x5D: case 0x5F: nullability = TraceState::NotNull; break;
    default: break;
    }
    for (int i = 0; i < pushes; ++i)
        if (!PushType(int(result), nullability)) return false;
    return true;
}

bool MethodTracer::TraceBranch(uint8_t opcode)
{
    int32_t offset = 0;
    if (!ReadS24(offset)) return Fail(FallsOffEnd);
    if (Cur.Operands.GetSize() < 2) return Fail(StackUnderflow);
    uint64_t emitted = opcode;
    const size_t row = opcode - 0x0Cu;
    if (IntBranch[row]) {
        if (Is(Top(), int(B::Int)) && Is(Top(1), int(B::Int))) emitted = IntBranch[row];
        else if (Is(Top(), int(B::Number)) && Is(Top(1), int(B::Number))) emitted = NumberBranch[row];
    }
    return Pop(2) && Emit(emitted) && RecordBranch(Pos, offset, -1);
}

bool MethodTracer::TraceLookupSwitch()
{
    const uint32_t base = InstrStart;
    int32_t defaultOffset = 0;
    uint32_t count = 0;
    if (!ReadS24(defaultOffset) || !ReadU30(count)) return Fail(FallsOffEnd);
    // The case offsets must be in the code before anything is reserved for them.
    if ((uint64_t(count) + 1) * 3 > uint64_t(Length - Pos)) return Fail(FallsOffEnd);
    if (!Pop(1) || !Emit(OpLookupSwitch)) return false;
    const size_t opcodeWord = Out.Code.GetSize() - 1;
    // Lookupswitch offsets count from its own opcode word, not from the word after them.
    const auto record = [&](int32_t offset) {
        return RecordBranch(base, offset, int64_t(Out.Code.GetSize()) - int64_t(opcodeWord));
    };
    if (!record(defaultOffset) || !EmitWord(count)) return false;
    for (uint64_t i = 0; i <= count; ++i) {
        int32_t offset = 0;
        ReadS24(offset);
        if (!record(offset)) return false;
    }
    return BlockAfterTransfer(Pos);
}

bool MethodTracer::FuseLocalIncrement(uint32_t reg)
{
    uint32_t p = Pos;
    if (p >= Length || FindBlock(p)) return false;
    const uint8_t step = pCode[p];
    if (step != OpIncrement && step != OpDecrement && step != OpIncrementI && step != OpDecrementI) return false;
    ++p;
    const bool intStep = step == OpIncrementI || step == OpDecrementI;
    B result = intStep ? B::Int : B::Number;
    uint8_t conversion = 0;
    if (p < Length && !FindBlock(p) && (pCode[p] == OpConvertI || pCode[p] == OpConvertU || pCode[p] == OpConvertD)) {
        conversion = pCode[p];
        result = conversion == OpConvertI ? B::Int : conversion == OpConvertU ? B::UInt : B::Number;
        ++p;
    }
    if (p >= Length || FindBlock(p)) return false;
    uint32_t target = 0;
    const uint32_t save = Pos;
    if (pCode[p] == OpSetLocal) {
        Pos = p + 1;
        const bool read = ReadU30(target);
        p = Pos;
        Pos = save;
        if (!read) return false;
    } else if (pCode[p] >= 0xD4 && pCode[p] <= 0xD7) {
        target = pCode[p] - 0xD4u;
        ++p;
    } else {
        return false;
    }
    if (target != reg) return false;
    const bool up = step == OpIncrement || step == OpIncrementI;
    const ScriptValue& current = Cur.Registers[reg];
    B kind = B::Number;
    if (Is(current, int(B::Int))) kind = B::Int;
    else if (Is(current, int(B::UInt))) kind = B::UInt;
    // Only where one in-place step gives what the sequence gives: a uint result needs a uint
    // register (-1 must wrap to 4294967295), an int step read back as a Number keeps its
    // truncation, and a Number step truncated to int needs a register holding an integer
    // (-0.5 + 1 truncates to 0, not to 1).
    if ((result == B::UInt && kind != B::UInt) || (intStep && conversion == OpConvertD) ||
        (!intStep && conversion == OpConvertI && kind == B::Number))
        return false;
    uint64_t emitted = up ? OpIncLocal : OpDecLocal;
    B after = B::Number;
    if (kind == result) {
        after = kind;
        if (kind == B::Int) emitted = up ? 10 : 11;
        else if (kind == B::UInt) emitted = up ? 55 : 56;
    } else if (result == B::Int) {
        emitted = up ? OpIncLocalI : OpDecLocalI;
        after = B::Int;
    }
    if (!Emit(emitted) || !EmitWord(reg)) return false;
    SetRegister(reg, MakeType(VM.GetBuiltinTraits(after), TraceState::NotNull));
    Pos = p;
    return true;
}

bool MethodTracer::TraceGlobalScope()
{
    // getglobalscope; getslot n reads a global slot directly, as does getglobalscope; swap;
    // setslot n write one.
    const uint32_t save = Pos;
    uint32_t slot = 0;
    if (NextOpcodeIs(OpGetSlot)) {
        ++Pos;
        if (ReadU30(slot) && slot != 0) {
            if (!Emit(OpGetGlobalSlot) || !EmitWord(slot)) return false;
            return Push(MakeType(VM.GetObjectTraits(), TraceState::MayBeNull));
        }
    } else if (NextOpcodeIs(OpSwap) && Pos + 1 < Length && pCode[Pos + 1] == OpSetSlot && !FindBlock(Pos + 1)) {
        Pos += 2;
        if (ReadU30(slot) && slot != 0) {
            if (Cur.Operands.GetSize() < 1) return Fail(StackUnderflow);
            return Emit(OpSetGlobalSlot) && EmitWord(slot) && Pop(1);
        }
    }
    Pos = save;
    // A method that closes over a scope chain finds the global object there, not among the scopes
    // it pushed, and only the run knows which: the type stays open, so nothing proven of another
    // object (a dropped coerce, a slot's kind) is taken for it.
    return Emit(OpGetGlobalScope) && PushType(int(B::Object), TraceState::MayBeNull);
}

bool MethodTracer::TraceAdd(uint8_t opcode)
{
    if (Cur.Operands.GetSize() < 2) return Fail(StackUnderflow);
    const ScriptValue a = Top(1);
    const ScriptValue b = Top();
    if (!Pop(2)) return false;
    if (opcode == OpAddD) {
        const bool numbers = Is(a, int(B::Number)) && Is(b, int(B::Number));
        return Emit(numbers ? 124 : OpAddD) && PushType(int(B::Number), TraceState::NotNull);
    }
    if (Is(a, int(B::String)) || Is(b, int(B::String)))
        return Emit(OpAdd) && PushType(int(B::String), TraceState::MayBeNull);
    if (Is(a, int(B::Number)) && Is(b, int(B::Number))) return Emit(124) && PushType(int(B::Number), TraceState::NotNull);
    if (NextOpcodeIs(OpConvertD)) {
        ++Pos;
        return Emit(OpAddD) && PushType(int(B::Number), TraceState::NotNull);
    }
    // Only an int result the code asks for may wrap; a plain add of ints is a Number.
    if (Is(a, int(B::Int)) && Is(b, int(B::Int)) && NextOpcodeIs(OpConvertI)) {
        ++Pos;
        return Emit(121) && PushType(int(B::Int), TraceState::NotNull);
    }
    const auto simple = [this](const ScriptValue& v) {
        ScriptTraits* t = TypeOf(v);
        return IsValueType(t) || t == VM.GetVoidTraits() || t == VM.GetNullTraits() ||
               t == VM.GetBuiltinTraits(B::String);
    };
    const bool number = simple(a) && simple(b);
    return Emit(OpAdd) && (number ? PushType(int(B::Number), TraceState::NotNull)
                                  : PushType(int(B::Object), TraceState::MayBeNull));
}

bool MethodTracer::TraceConvert(uint8_t opcode)
{
    if (Cur.Operands.GetSize() < 1) return Fail(StackUnderflow);
    ScriptValue& top = Top();
    const bool constant = top.GetKind() >= ScriptValue::Kind_Boolean && top.GetKind() <= ScriptValue::Kind_Number;
    // The coercions to Boolean, int, Number and uint convert as the convert forms do, which the
    // interpreter runs.
    if (opcode == OpCoerceB) opcode = OpConvertB;
    else if (opcode == OpCoerceI) opcode = OpConvertI;
    else if (opcode == OpCoerceD) opcode = OpConvertD;
    else if (opcode == OpCoerceU) opcode = OpConvertU;
    switch (opcode) {
    case OpConvertI:
    case OpConvertU:
    case OpConvertD:
    case OpConvertB: {
        const B target = opcode == OpConvertI ? B::Int : opcode == OpConvertU ? B::UInt
                         : opcode == OpConvertD ? B::Number : B::Boolean;
        // Only a literal is known for sure: a value whose type came from a join may be of another
        // kind on a path the model did not merge, so its conversion still runs.
        if (Is(top, int(target)) && constant) return true;
        if (!Emit(opcode)) return false;
        if (constant || top.IsUndefined()) {
            // The instruction still runs; the model keeps the converted constant.
            ScriptValue folded = top;
            bool ok = true;
            if (target == B::Int) ok = folded.ToInt32InPlace();
            else if (target == B::UInt) ok = folded.ToUInt32InPlace();
            else if (target == B::Number) ok = folded.ToNumberInPlace();
            else folded.SetBool(top.ToBoolean());
            if (ok) {
                top = folded;
                return true;
            }
        }
        top = MakeType(VM.GetBuiltinTraits(target), TraceState::NotNull);
        return true;
    }
    case OpCoerceA:
        if (Is(top, int(B::Int)) || Is(top, int(B::UInt))) {
            if (!Emit(OpConvertD)) return false;
            if (constant) top.ToNumberInPlace();
            else top = MakeType(VM.GetBuiltinTraits(B::Number), TraceState::NotNull);
        }
        return true;
    case OpCoerceO: {
        // Object turns undefined into null. Only a defined literal is sure to pass as it is: a
        // type may come from a join with undefined.
        const auto kind = top.GetKind();
        const bool typeOnly = kind == ScriptValue::Kind_InstanceTraits || kind == ScriptValue::Kind_ClassTraits;
        if (!typeOnly && !top.IsUndefined()) return true;
        if (!Emit(OpCoerceO)) return false;
        if (top.IsUndefined()) top.SetNull();
        return true;
    }
    default: { // convert_s, coerce_s
        const bool isNull = top.IsNull();
        if (isNull || Is(top, int(B::String))) {
            if (opcode == OpConvertS && isNull) {
                // convert_s turns null into "null": it stays.
                if (!Emit(opcode)) return false;
                top = MakeType(VM.GetBuiltinTraits(B::String), TraceState::NotNull);
                return true;
            }
            if (!isNull) top = MakeType(VM.GetBuiltinTraits(B::String), NullabilityOf(top));
            return true;
        }
        if (!Emit(opcode)) return false;
        top = MakeType(VM.GetBuiltinTraits(B::String), opcode == OpConvertS ? TraceState::NotNull : TraceState::MayBeNull);
        return true;
    }
    }
}

bool MethodTracer::TraceCoerce()
{
    uint32_t index = 0;
    if (!ReadU30(index)) return Fail(FallsOffEnd);
    if (!CheckMultiname(index, nullptr)) return false;
    if (Cur.Operands.GetSize() < 1) return Fail(StackUnderflow);
    ScriptTraits* type = ResolveInstance(index);
    if (!type) return Fail(ClassNotFound);
    ScriptValue& top = Top();
    const bool plainClass = type != VM.GetObjectTraits() && !IsValueType(type) && type != VM.GetVoidTraits() &&
                            type != VM.GetBuiltinTraits(B::String);
    if (top.IsUndefined() && plainClass && LastOpcode() == OpPushUndefined) {
        // undefined coerced to a class is null: push that directly.
        OverwriteOpcode(OpPushNull);
        top = MakeType(type, TraceState::IsNullValue);
        return true;
    }
    bool known = false;
    for (ScriptTraits* t = TypeOf(top); t && !known; t = t->GetParent()) known = t == type;
    // Any value is modelled as Object: it may still be undefined, which Object turns into null.
    if (type == VM.GetObjectTraits() && TypeOf(top) == type && NullabilityOf(top) != TraceState::NotNull)
        known = false;
    // null coerced to a number or Boolean becomes that type's value: the instruction must run.
    if ((!top.IsNull() || IsValueType(type)) && !known) {
        if (!Emit(OpCoerce) || !EmitWord(index)) return false;
        top = MakeType(type, TraceState::MayBeNull);
        return true;
    }
    top = MakeType(type, top.IsNull() ? TraceState::IsNullValue : NullabilityOf(top));
    return true;
}

// ---------------------------------------------------------------------------------------------
// member specialisation

bool MethodTracer::FindFixedMember(const ScriptValue& receiver, uint32_t index, FixedMember& out)
{
    const auto kind = receiver.GetKind();
    if (kind != ScriptValue::Kind_InstanceTraits && kind != ScriptValue::Kind_ClassTraits) return false;
    ScriptTraits* traits = TypeOf(receiver);
    if (!traits || traits == VM.GetObjectTraits() || traits->IsInterface() || !traits->IsReady() ||
        IsValueType(traits) || traits == VM.GetBuiltinTraits(B::String) || traits == VM.GetVoidTraits() ||
        traits == VM.GetNullTraits() || AnswersNamesItself(traits))
        return false;
    const AbcMultiname* record = index ? File.GetMultinameRecord(index) : nullptr;
    if (!record || record->TypeParameter >= 0 ||
        (record->Kind & (AbcMultiname::RuntimeNamespace | AbcMultiname::RuntimeName | AbcMultiname::Attribute)))
        return false;
    const bool set = (record->Kind & AbcMultiname::NamespaceSet) != 0;
    ASStringNode* node = File.GetString(record->NameIndex);
    ScriptCollectable* ns = set ? static_cast<ScriptCollectable*>(File.GetNamespaceSet(record->NamespaceIndex))
                                : static_cast<ScriptCollectable*>(File.GetNamespace(record->NamespaceIndex));
    if (!node || !ns) return false;
    ScriptValue text;
    text.AssignStringNode(node);
    const Multiname name(uint32_t(record->Kind & Multiname::FormMask), ns, text);
    // Arrays, vectors and byte arrays read element names before their fixed members.
    uint32_t element = 0;
    if (name.GetIndex(element)) return false;
    const int64_t slot = traits->FindSlotIndex(name, ASString(node));
    const uint64_t count = traits->GetSlots().GetTotalCount();
    if (slot < 0 || slot > INT32_MAX || count > INT32_MAX) return false;
    out.Traits = traits;
    out.Record = traits->GetSlots().GetRecord(slot);
    out.SlotWord = uint64_t(slot) | count << 32;
    // One namespace names the same member on every subclass: none may declare a data member
    // over it, and an override keeps its method's table index. A namespace set may meet a
    // subclass's member first, so only the traits seen pass.
    if (kind == ScriptValue::Kind_InstanceTraits && !set) out.SlotWord |= SubclassesPass;
    return out.Record != nullptr;
}

namespace {

// The data kinds a guarded slot form reads and writes (native element slots stay generic).
bool IsPlainDataKind(int kind) { return kind >= ScriptSlotRecord::Kind_Value && kind <= ScriptSlotRecord::Kind_ConstText; }

} // namespace

ScriptValue MethodTracer::SlotRecordType(const ScriptSlotRecord& record)
{
    B type = B::Object;
    switch (record.GetKind()) {
    case ScriptSlotRecord::Kind_Boolean: type = B::Boolean; break;
    case ScriptSlotRecord::Kind_Int: type = B::Int; break;
    case ScriptSlotRecord::Kind_UInt: type = B::UInt; break;
    case ScriptSlotRecord::Kind_Number: type = B::Number; break;
    case ScriptSlotRecord::Kind_String:
    case ScriptSlotRecord::Kind_ConstText: type = B::String; break;
    case ScriptSlotRecord::Kind_Tagged:
    case ScriptSlotRecord::Kind_Object: {
        // A slot of a class type holds instances of it or null: every write is coerced.
        const auto* trait = static_cast<const AbcTrait*>(record.pAbcTrait);
        const bool typed = trait && record.pFile == &File.GetData() &&
                           (trait->GetKind() == AbcTrait::Slot || trait->GetKind() == AbcTrait::Const);
        if (ScriptTraits* declared = typed && trait->Index > 0 ? ResolveInstance(trait->Index) : nullptr)
            return MakeType(declared, TraceState::MayBeNull);
        break;
    }
    default: break;
    }
    return MakeType(VM.GetBuiltinTraits(type), TraceState::MayBeNull);
}

ScriptValue MethodTracer::MethodResultType(const FixedMember& member)
{
    const ScriptValue open = MakeType(VM.GetObjectTraits(), TraceState::MayBeNull);
    const ScriptSlotRecord& record = *member.Record;
    const auto* trait = static_cast<const AbcTrait*>(record.pAbcTrait);
    const AbcFile& data = File.GetData();
    if (!trait || record.pFile != &data || trait->GetKind() != AbcTrait::Method) return open;
    // A receiver that passes the guard may be of a subclass that overrides the method with
    // another result, unless neither the method nor its class can be extended.
    if (!(trait->KindByte & AbcTrait::Attr_Final) && !(member.Traits->GetFlags() & ScriptTraits::Flag_Final)) return open;
    if (trait->Index < 0 || size_t(trait->Index) >= data.Methods.GetSize()) return open;
    const int32_t result = data.Methods[size_t(trait->Index)]->ReturnType;
    ScriptTraits* type = result > 0 ? ResolveInstance(result) : nullptr;
    if (!type) return open;
    return MakeType(type, IsValueType(type) ? TraceState::NotNull : TraceState::MayBeNull);
}

bool MethodTracer::SpecialiseGetProperty()
{
    const uint32_t save = Pos;
    uint32_t index = 0;
    FixedMember member;
    if (!ReadU30(index) || Cur.Operands.GetSize() < 1 || !FindFixedMember(Top(), index, member) ||
        !IsPlainDataKind(member.Record->GetKind())) {
        Pos = save;
        return false;
    }
    const ScriptValue type = SlotRecordType(*member.Record);
    if (Failed()) return false;
    return Pop(1) && Emit(GuardedGetSlot) && EmitWord(index) && EmitWord(member.Traits->GetSerial()) &&
           EmitWord(member.SlotWord) && Push(type);
}

bool MethodTracer::TraceVectorRead()
{
    const uint32_t save = Pos;
    uint32_t index = 0;
    const AbcMultiname* record = nullptr;
    if (ReadU30(index) && index) record = File.GetMultinameRecord(index);
    // One run-time part, the name, below it the vector.
    const bool lateName = record && (record->Kind & AbcMultiname::RuntimeName) &&
                          !(record->Kind & (AbcMultiname::RuntimeNamespace | AbcMultiname::Attribute));
    B element = B::Object;
    // Only a name that is surely an index reads an element: a uint, or an int literal that is not
    // negative. A negative int is an ordinary name, so the read may give any dynamic value.
    const auto surelyIndex = [&](const ScriptValue& name) {
        return Is(name, int(B::UInt)) || (name.GetKind() == ScriptValue::Kind_Int && name.GetInt32() >= 0);
    };
    if (lateName && Cur.Operands.GetSize() >= 2 && surelyIndex(Top()) &&
        Top(1).GetKind() == ScriptValue::Kind_InstanceTraits) {
        ScriptTraits* vector = TypeOf(Top(1));
        if (vector == VM.GetBuiltinTraits(B::VectorInt)) element = B::Int;
        else if (vector == VM.GetBuiltinTraits(B::VectorUInt)) element = B::UInt;
        else if (vector == VM.GetBuiltinTraits(B::VectorDouble)) element = B::Number;
        else if (vector == VM.GetBuiltinTraits(B::VectorString)) element = B::String;
    }
    if (element == B::Object) {
        Pos = save;
        return false;
    }
    // An index past the length raises; every element read is of the vector's type.
    return Pop(2) && Emit(OpGetProperty) && EmitWord(index) && PushType(int(element), TraceState::MayBeNull);
}

bool MethodTracer::SpecialiseSetProperty(uint8_t opcode)
{
    const uint32_t save = Pos;
    uint32_t index = 0;
    FixedMember member;
    if (!ReadU30(index) || Cur.Operands.GetSize() < 2 || !FindFixedMember(Top(1), index, member) ||
        !IsPlainDataKind(member.Record->GetKind())) {
        Pos = save;
        return false;
    }
    return Pop(2) && Emit(opcode == OpInitProperty ? GuardedInitSlot : GuardedSetSlot) && EmitWord(index) &&
           EmitWord(member.Traits->GetSerial()) && EmitWord(member.SlotWord);
}

bool MethodTracer::SpecialiseCall(uint8_t opcode)
{
    const uint32_t save = Pos;
    uint32_t index = 0;
    uint32_t argc = 0;
    FixedMember member;
    if (!ReadU30(index) || !ReadU30(argc) || Cur.Operands.GetSize() <= argc ||
        !FindFixedMember(Top(argc), index, member) || member.Record->GetKind() != ScriptSlotRecord::Kind_Method) {
        Pos = save;
        return false;
    }
    const ScriptValue result = MethodResultType(member);
    if (Failed()) return false;
    if (!Pop(size_t(argc) + 1) || !Emit(opcode == OpCallPropVoid ? GuardedCallMethodVoid : GuardedCallMethod) ||
        !EmitWord(index) || !EmitWord(argc) || !EmitWord(member.Traits->GetSerial()) || !EmitWord(member.SlotWord))
        return false;
    return opcode == OpCallPropVoid || Push(result);
}

bool MethodTracer::TraceApplyType()
{
    uint32_t argc = 0;
    if (!ReadU30(argc)) return Fail(FallsOffEnd);
    if (Cur.Operands.GetSize() <= argc) return Fail(StackUnderflow);
    // Vector.<T>: the typed vector class of int, uint, Number and String, the class instantiated
    // for any other known class (undefined and null stand for Object); an element of no known
    // class says nothing of the result.
    ScriptTraits* made = nullptr;
    if (argc == 1) {
        const ScriptValue& parameter = Top();
        ScriptTraits* element = nullptr;
        if (parameter.GetKind() == ScriptValue::Kind_ClassTraits) element = TypeOf(parameter);
        else if (parameter.IsUndefined() || parameter.IsNull()) element = VM.GetBuiltinClassTraits(B::Object);
        if (element && element->IsClassTraits()) {
            made = VectorClass::TypedVectorOf(VM, static_cast<ScriptClassTraits*>(element));
            if (VM.IsExceptionPending()) return false;
        }
    }
    if (!Pop(size_t(argc) + 1) || !Emit(OpApplyType) || !EmitWord(argc)) return false;
    return made ? Push(MakeType(made, TraceState::NotNull)) : PushType(int(B::Object), TraceState::MayBeNull);
}

bool MethodTracer::TraceAsType(uint8_t opcode)
{
    uint32_t index = 0;
    ScriptTraits* type = nullptr;
    if (opcode == OpAsType) {
        if (!ReadU30(index)) return Fail(FallsOffEnd);
        if (!CheckMultiname(index, nullptr)) return false;
        if (Cur.Operands.GetSize() < 1) return Fail(StackUnderflow);
        type = ResolveInstance(index);
    } else {
        if (Cur.Operands.GetSize() < 2) return Fail(StackUnderflow);
        if (Top().GetKind() == ScriptValue::Kind_ClassTraits)
            type = static_cast<ScriptClassTraits*>(TypeOf(Top()))->GetInstanceTraits();
        if (!Pop(1)) return false;
    }
    if (Failed()) return false;
    if (!Emit(opcode) || (opcode == OpAsType && !EmitWord(index))) return false;
    // The value itself or null: a class result may be null, a primitive class's would be null
    // where the value is no instance, so those stay untyped.
    const bool plainClass = type && !IsValueType(type) && type != VM.GetVoidTraits() && type != VM.GetNullTraits();
    Top() = plainClass ? MakeType(type, TraceState::MayBeNull) : MakeType(VM.GetObjectTraits(), TraceState::MayBeNull);
    return true;
}

} // namespace Vantorium::Wqo
