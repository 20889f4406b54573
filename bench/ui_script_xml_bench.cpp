// XML text into nodes and back: a generated document of about 1 MB parsed into a node tree
// (bytes per second), next to Expat alone parsing the same bytes with empty handlers, and the
// tree serialised back with pretty printing on.
#include "ui/kernel/StringBuffer.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ScriptGlobalObject.h"
#include "ui/script/classes/toplevel/XMLClass.h"
#include "ui/script/classes/toplevel/XMLListClass.h"
#include "ui/script/classes/toplevel/XMLNode.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <memory>
#include <string>

using namespace Vantorium;
using namespace Vantorium::Wqo;

namespace {

// Records of a few attributes, text and nested elements, repeated to about 1 MB.
std::string MakeDocument()
{
    std::string doc = "<catalog xmlns:m=\"urn:meta\">";
    for (int i = 0; doc.size() < 1000000; ++i) {
        const std::string n = std::to_string(i);
        doc += "<item id=\"" + n + "\" m:kind=\"part\"><name>Gear &amp; wheel " + n +
               "</name><price currency=\"EUR\">" + std::to_string(i % 997) + ".50</price><tags><tag>a</tag><tag>b" +
               "</tag></tags><!-- note --></item>";
    }
    return doc + "</catalog>";
}

const std::string& Document()
{
    static const std::string doc = MakeDocument();
    return doc;
}

struct XmlVM {
    XmlVM()
    {
        static const ClassRegistration* const records[] = {&XMLClass::Registration, &XMLListClass::Registration,
                                                           nullptr};
        static_cast<ScriptGlobalObject*>(VM->GetGlobalObject())->RegisterClassTable(records);
        Class = XMLClass::Get(*VM);
    }
    ~XmlVM()
    {
        VM.reset();
        Collector->Collect(2, false, nullptr);
    }
    std::unique_ptr<ASStringManager> Strings = std::make_unique<ASStringManager>();
    std::unique_ptr<ScriptCycleCollector> Collector = std::make_unique<ScriptCycleCollector>();
    std::unique_ptr<ScriptVM> VM = std::make_unique<ScriptVM>(nullptr, *Strings, *Collector);
    XMLClass* Class = nullptr;
};

void StartKernel()
{
    static bool started = [] {
        Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
        return true;
    }();
    (void)started;
}

void BM_ParseIntoNodes(benchmark::State& state)
{
    StartKernel();
    XmlVM x;
    ASString text(*x.Strings);
    text = Document().c_str();
    const ScriptValue argument(text);
    for (auto _ : state) {
        ScriptValue node;
        x.Class->Construct(node, 1, &argument, false);
        benchmark::DoNotOptimize(node.GetObject());
        // Reclaiming the tree is the collector's work, not the parser's.
        state.PauseTiming();
        node.SetUndefined();
        x.Collector->Collect(2, false, nullptr);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Document().size()));
}
BENCHMARK(BM_ParseIntoNodes)->Unit(benchmark::kMillisecond);

void NoStart(void*, const char*, const char**) {}
void NoEnd(void*, const char*) {}
void NoText(void*, const char*, int) {}

void BM_ExpatEmptyHandlers(benchmark::State& state)
{
    const std::string& doc = Document();
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetElementHandler(parser, NoStart, NoEnd);
        XML_SetCharacterDataHandler(parser, NoText);
        benchmark::DoNotOptimize(XML_Parse(parser, doc.data(), int(doc.size()), XML_TRUE));
        XML_ParserFree(parser);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_ExpatEmptyHandlers)->Unit(benchmark::kMillisecond);

void BM_SerialiseTree(benchmark::State& state)
{
    StartKernel();
    XmlVM x;
    ASString text(*x.Strings);
    text = Document().c_str();
    const ScriptValue argument(text);
    ScriptValue node;
    x.Class->Construct(node, 1, &argument, false);
    XMLNode* root = XMLNode::FromValue(node);
    size_t written = 0;
    for (auto _ : state) {
        StringBuffer out;
        root->AppendXMLString(out, 0, nullptr, nullptr);
        written = out.GetSize();
        benchmark::DoNotOptimize(out.GetData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(written));
}
BENCHMARK(BM_SerialiseTree)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
