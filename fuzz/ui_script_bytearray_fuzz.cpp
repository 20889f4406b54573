// Bytes that reach a ByteArray from a movie (loadBytes, constant data): any bytes inflate or fail
// with a script error within the array's length limit, and every read member, run in turn from
// a cursor the input chooses, in either byte order, reads inside the array or raises its error.
// Input: one byte of options (bit 0 little-endian, bit 1 uncompress first, bits 2-7 the start
// position), then the array's bytes.
#include "UiKernelFuzz.h"

#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/ScriptValue.h"
#include "ui/script/classes/flash/utils/ByteArray.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace Vantorium;
using namespace Vantorium::Wqo;

namespace {

ScriptVM& TheVM()
{
    static ASStringManager* strings = new ASStringManager();
    static ScriptCycleCollector* collector = new ScriptCycleCollector();
    static ScriptVM* vm = new ScriptVM(nullptr, *strings, *collector);
    return *vm;
}

void Run(ScriptVM& vm, ScriptObject* array, const char* member, unsigned argc, const ScriptValue* argv)
{
    ASString name(vm.GetStringManager());
    name = member;
    ScriptValue function, result;
    if (!array->GetProperty(Multiname(vm.GetPublicNamespace(), ScriptValue(name)), function)) std::abort();
    vm.Execute(function, ScriptValue(array), result, argc, argv);
    // The error value is dropped at once, so nothing of one run outlives it.
    vm.SetException(ScriptValue());
    vm.ClearExceptionPending();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 14) return 0;
    StartUiKernelOnce();
    ScriptVM& vm = TheVM();
    ScriptClass* byteArrayClass = vm.GetClassByName("flash.utils.ByteArray", 21, vm.GetDefaultDomain());
    if (!byteArrayClass) std::abort();
    ScriptValue made;
    byteArrayClass->Construct(made, 0, nullptr, true);
    auto* array = dynamic_cast<instance::ByteArray*>(static_cast<ScriptObject*>(made.GetObject()));
    if (!array) std::abort();
    // Runs stay cheap: inflation stops at 1 MiB.
    array->SetLengthLimit(1 << 20);
    if (!array->WriteBytesAtPosition(data + 1, size - 1)) std::abort();
    if (data[0] & 1) array->Flags |= instance::ByteArray::Order_Little;
    if (data[0] & 2) Run(vm, array, "uncompress", 0, nullptr);
    if (array->GetLength() > array->GetLengthLimit()) std::abort();

    const uint32_t start = data[0] >> 2;
    ASString utf16(vm.GetStringManager()), ascii(vm.GetStringManager());
    utf16 = "utf-16";
    ascii = "us-ascii";
    ScriptValue count;
    count.SetUInt32(uint32_t(size));
    const ScriptValue multi16[] = {count, ScriptValue(utf16)};
    const ScriptValue multiAscii[] = {count, ScriptValue(ascii)};
    static const char* const Fixed[] = {"readBoolean", "readByte", "readUnsignedByte", "readShort",
                                        "readUnsignedShort", "readInt", "readUnsignedInt", "readFloat",
                                        "readDouble", "readUTF", "toString"};
    for (const char* member : Fixed) {
        array->SetPosition(start);
        Run(vm, array, member, 0, nullptr);
        if (array->GetPosition() > array->GetLength() && array->GetPosition() != start) std::abort();
    }
    array->SetPosition(start);
    Run(vm, array, "readUTFBytes", 1, &count);
    array->SetPosition(start);
    Run(vm, array, "readMultiByte", 2, multi16);
    array->SetPosition(start);
    Run(vm, array, "readMultiByte", 2, multiAscii);
    ScriptValue target;
    byteArrayClass->Construct(target, 0, nullptr, true);
    array->SetPosition(start);
    Run(vm, array, "readBytes", 1, &target);
    vm.GetCollector().Collect(2, false, nullptr);
    return 0;
}
