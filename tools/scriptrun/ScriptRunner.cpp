#include "tools/scriptrun/ScriptRunner.h"

#include "ui/kernel/Log.h"
#include "ui/kernel/RefCount.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/player/LoadProcess.h"
#include "ui/player/Loader.h"
#include "ui/player/MovieMemoryParams.h"
#include "ui/player/LogState.h"
#include "ui/player/MovieDataDef.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/Stream.h"
#include "ui/player/TagLoaderTable.h"
#include "ui/player/ZlibSupport.h"
#include "ui/script/AS3Support.h"
#include "ui/script/AbcFile.h"
#include "ui/script/AbcScriptGlobal.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptPropertyRef.h"
#include "ui/script/AbcReader.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/MovieHeapContext.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptOutputInterface.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Error.h"
#include "ui/script/classes/ErrorInstanceTraits.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>

namespace Vantorium::Wqo {

namespace {

// A DoABC block as the tool's loader keeps it: the ABC bytes of the tag.
struct AbcBlock : public RefCountBase<AbcBlock, 2> {
    std::vector<uint8_t> Bytes;
};

// DoABC: flags (32 bits), a name, then the ABC bytes to the tag's end.
void DoAbcLoader(LoadProcess* process, const TagInfo&)
{
    process->NextDoAbcIndex();
    process->GetStream().ReadU32();
    String name;
    process->ReadString(&name);
    const uint64_t left = process->GetStream().BytesLeftInTag();
    Ptr<AbcBlock> block = Ptr<AbcBlock>::Adopt(new AbcBlock);
    if (left) {
        block->Bytes.resize(size_t(left));
        block->Bytes.resize(size_t(process->ReadRawBytes(block->Bytes.data(), left)));
    }
    process->AddScriptBlock(block.Get());
}

// SymbolClass: a count, then (character id, class name) pairs; the tool keeps the document
// class, the one of character 0.
std::string* DocumentClass = nullptr;

void SymbolClassLoader(LoadProcess* process, const TagInfo&)
{
    const uint32_t count = process->GetStream().ReadU16();
    for (uint32_t i = 0; i < count && process->GetStream().BytesLeftInTag() > 0; ++i) {
        const uint32_t id = process->GetStream().ReadU16();
        String name;
        process->ReadString(&name);
        if (id == 0 && DocumentClass) *DocumentClass = name.ToCStr();
    }
}

class StreamOutput : public ScriptOutputInterface {
public:
    StreamOutput(std::ostream& out, std::ostream& err) : Out(out), Err(err) {}
    void Output(Kind kind, std::string_view text) override
    {
        if (kind == Kind_Trace) {
            Out << text;
            Out.flush();
        } else {
            Err << text << '\n';
        }
    }

private:
    std::ostream& Out;
    std::ostream& Err;
};

// The log of the movie loader goes to the error stream.
class StreamLog : public Log {
public:
    explicit StreamLog(std::ostream& err) : Err(err) {}
    void LogMessageVarg(const LogMessageId&, const char* format, va_list args) override
    {
        char text[1024];
        std::vsnprintf(text, sizeof text, format, args);
        Err << text << '\n';
    }

private:
    std::ostream& Err;
};

bool IsMovie(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= 3 && (bytes[0] == 'F' || bytes[0] == 'C' || bytes[0] == 'Z') && bytes[1] == 'W' &&
           bytes[2] == 'S';
}

// The text of an uncaught value: "Error #N" for an error object.
std::string DescribeException(ScriptVM& vm, const ScriptValue& value)
{
    if (value.IsObjectKind() && value.GetObject()) {
        auto* object = static_cast<ScriptObject*>(value.GetObject());
        if (dynamic_cast<const ErrorInstanceTraits*>(object->GetTraits()))
            return "Error #" + std::to_string(static_cast<instance::Error*>(object)->ErrorId);
    }
    return "Uncaught exception: " + std::string(vm.ValueToString(value).ToCStr());
}

} // namespace

bool ScriptRunner::ExtractBlocks(const std::string& name, const std::vector<uint8_t>& bytes,
                                 std::vector<std::vector<uint8_t>>& blocks, std::string& documentClass,
                                 std::ostream& err, uint64_t memoryBudget)
{
    TagLoaderTable& table = TagLoaderTable::GetDefault();
    const TagLoaderFn previous = table.Get(82);
    const TagLoaderFn previousSymbols = table.Get(76);
    table.Register(82, &DoAbcLoader);
    table.Register(76, &SymbolClassLoader);
    DocumentClass = &documentClass;
    Ptr<ZlibSupport> zlib = Ptr<ZlibSupport>::Adopt(new ZlibSupport());
    Ptr<StreamLog> log = Ptr<StreamLog>::Adopt(new StreamLog(err));
    bool ok = false;
    {
        Loader loader(nullptr, zlib.Get());
        MovieMemoryParams params = MovieMemoryParams::Defaults();
        params.MemoryBudget = memoryBudget;
        loader.SetMemoryParams(params);
        Ptr<LogState> logState = Ptr<LogState>::Adopt(new LogState(log.Get()));
        loader.SetState(StateBag::State_Log, logState.Get());
        Ptr<MovieDefImpl> movie =
            Ptr<MovieDefImpl>::Adopt(loader.CreateMovieFromMemory(name.c_str(), bytes.data(), bytes.size()));
        if (movie) {
            ok = true;
            const MovieDataDef::LoadTaskData& data = movie->GetDataDef()->GetLoadData();
            const uint32_t frames = movie->GetDataDef()->GetFrameCount();
            for (uint32_t frame = 0; frame <= frames; ++frame) {
                ArrayData<Ptr<RefCountImpl>> found;
                data.GetFrameScriptBlocks(frame, &found);
                for (size_t i = 0; i < found.GetSize(); ++i)
                    blocks.push_back(static_cast<AbcBlock*>(found[i].Get())->Bytes);
            }
        }
    }
    table.Register(82, previous);
    table.Register(76, previousSymbols);
    DocumentClass = nullptr;
    return ok;
}

int ScriptRunner::RunFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Err << "scriptrun: cannot open " << path << '\n';
        return 2;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return RunBytes(path, bytes);
}

int ScriptRunner::RunBytes(const std::string& name, const std::vector<uint8_t>& bytes)
{
    Vantorium::System::Init(SysAllocMalloc::GetSystemSingleton());
    std::vector<std::vector<uint8_t>> blocks;
    std::string documentClass;
    int code = 0;
    if (IsMovie(bytes)) {
        if (!ExtractBlocks(name, bytes, blocks, documentClass, Err, MemoryBudget)) {
            Err << "scriptrun: " << name << " is not a movie the loader reads\n";
            code = 2;
        }
    } else {
        blocks.push_back(bytes);
    }
    if (code == 0) code = RunBlocks(name, blocks, documentClass);
    Vantorium::System::Destroy();
    return code;
}

int ScriptRunner::RunBlocks(const std::string& name, const std::vector<std::vector<uint8_t>>& blocks,
                            const std::string& documentClass)
{
    // The scripts run on a movie's heap under the movie's memory budget, as the player runs them.
    MovieMemoryParams params = MovieMemoryParams::Defaults();
    params.MemoryBudget = MemoryBudget;
    Ptr<MovieHeapContext> heap =
        Ptr<MovieHeapContext>::Adopt(MovieHeapContext::Create("scriptrun", AS3Support::HeapParamsOf(params), false));
    if (!heap) {
        Err << "scriptrun: no memory for the scripts' heap\n";
        return 2;
    }
    StreamOutput output(Out, Err);
    int code = 0;
    {
        ScriptVM vm(heap->GetHeap(), *heap->GetStrings(), *heap->GetCollector());
        vm.SetHeapContext(heap.Get());
        vm.SetOutput(&output);
        vm.SetInstructionBudget(Budget);
        vm.SetScriptTimeLimit(TimeLimit);
        std::vector<ScriptPtr<ScriptAbcFile>> loaded;
        for (size_t i = 0; i < blocks.size() && code == 0; ++i) {
            Ptr<AbcFile> data = Ptr<AbcFile>::Adopt(new AbcFile);
            data->Name = String(name.c_str());
            if (!AbcReader(blocks[i].data(), blocks[i].size()).ReadFile(*data)) {
                Err << "scriptrun: block " << i << " of " << name << " is not a valid ABC block\n";
                code = 2;
                break;
            }
            ScriptPtr<ScriptAbcFile> file;
            file.Pick(vm.LoadFile(data.Get(), vm.GetDefaultDomain(), true));
            if (vm.IsExceptionPending()) {
                vm.ClearExceptionPending();
                Err << DescribeException(vm, vm.GetException()) << '\n';
                vm.SetException(ScriptValue());
                vm.ClearExceptionPending();
                code = 1;
            } else if (!file) {
                Err << "scriptrun: block " << i << " of " << name << " could not be loaded\n";
                code = 2;
            }
            loaded.push_back(file);
        }
        // The player makes the document class once the blocks ran: its script runs first then.
        if (code == 0 && !documentClass.empty()) {
            const Multiname className(vm, documentClass.c_str());
            const ScriptPropertyRef ref = vm.FindPropertyInScopes(className, nullptr, vm.GetDefaultDomain());
            ScriptObject* owner = ref.IsFound() && ref.GetOwner().IsObjectKind()
                                      ? static_cast<ScriptObject*>(ref.GetOwner().GetObject())
                                      : nullptr;
            if (owner && owner->GetTraits() && (owner->GetTraits()->GetFlags() & ScriptTraits::Flag_ScriptDefined) &&
                owner->GetTraits()->IsGlobalObjectTraits() && !static_cast<AbcScriptGlobal*>(owner)->Invoke()) {
                vm.ClearExceptionPending();
                Err << DescribeException(vm, vm.GetException()) << '\n';
                vm.SetException(ScriptValue());
                vm.ClearExceptionPending();
                code = 1;
            }
        }
        loaded.clear();
    }
    return code;
}

} // namespace Vantorium::Wqo
