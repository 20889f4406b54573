// The core library's string and regular-expression costs on 1 MB texts: building by repeated
// concatenation and indexOf over ASCII and over non-ASCII text, each beside std::string doing the
// same; a global replace next to a bare pcre_exec loop over the same text (the floor) and
// std::regex_replace; walks over non-ASCII text by charCodeAt and charAt; localeCompare of texts
// alike up to their end, beside std::string::compare.
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptValue.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/toplevel/RegExp.h"
#include "ui/script/classes/toplevel/String.h"

#include <benchmark/benchmark.h>
#include <pcre.h>

#include <memory>
#include <regex>
#include <string>

using namespace Vantorium;
using namespace Vantorium::Wqo;

namespace {

constexpr size_t TextBytes = 1 << 20;

struct Movie {
    Movie()
    {
        Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
        Strings = std::make_unique<ASStringManager>();
        Collector = std::make_unique<ScriptCycleCollector>();
        VM = std::make_unique<ScriptVM>(nullptr, *Strings, *Collector);
    }
    ~Movie()
    {
        VM.reset();
        Collector.reset();
        Strings.reset();
        Vantorium::System::Destroy();
    }
    ASString Text(const std::string& s)
    {
        ASString t(*Strings);
        t = s.c_str();
        return t;
    }
    std::unique_ptr<ASStringManager> Strings;
    std::unique_ptr<ScriptCycleCollector> Collector;
    std::unique_ptr<ScriptVM> VM;
};

// 1 MB of a repeated piece, with the needle only at the end.
std::string Haystack(const std::string& piece)
{
    std::string s;
    while (s.size() + piece.size() < TextBytes) s += piece;
    return s + "needle";
}

const std::string AsciiPiece = "lorem ipsum dolor sit amet ";
const std::string WidePiece = "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\xE2\x82\xAC \xF0\x9F\x98\x80 ";
const std::string Chunk(1024, 'x');

void BM_ConcatASString(benchmark::State& state)
{
    Movie movie;
    const ASString piece = movie.Text(Chunk);
    for (auto _ : state) {
        ASString text = movie.Text("");
        for (size_t i = 0; i < TextBytes / Chunk.size(); ++i) text.Append(piece);
        benchmark::DoNotOptimize(text.GetSize());
    }
}
BENCHMARK(BM_ConcatASString)->Unit(benchmark::kMillisecond);

void BM_ConcatStdString(benchmark::State& state)
{
    for (auto _ : state) {
        std::string text;
        for (size_t i = 0; i < TextBytes / Chunk.size(); ++i) text += Chunk;
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(BM_ConcatStdString)->Unit(benchmark::kMillisecond);

void IndexOf(benchmark::State& state, const std::string& piece)
{
    Movie movie;
    const ScriptValue self(movie.Text(Haystack(piece)));
    const ScriptValue needle(movie.Text("needle"));
    const MethodThunkEntry& row = StringInstanceMethods[1];
    for (auto _ : state) {
        ScriptValue result;
        row.Thunk(row, *movie.VM, self, result, 1, &needle);
        benchmark::DoNotOptimize(result.GetInt32());
    }
}
void BM_IndexOfAscii(benchmark::State& state) { IndexOf(state, AsciiPiece); }
void BM_IndexOfWide(benchmark::State& state) { IndexOf(state, WidePiece); }
BENCHMARK(BM_IndexOfAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexOfWide)->Unit(benchmark::kMillisecond);

// A script walking a text position by position (charCodeAt or charAt at 0, 1, 2...), over
// state.range(0) characters of two, three and four bytes: each step should cost the same
// whatever the text's length.
std::string WideCharacters(size_t count)
{
    const char* pieces[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xE4\xB8\xAD"};
    std::string s;
    for (size_t i = 0; i < count; ++i) s += pieces[i % 4];
    return s;
}

void Walk(benchmark::State& state, const MethodThunkEntry& row)
{
    Movie movie;
    const size_t count = size_t(state.range(0));
    const ScriptValue self(movie.Text(WideCharacters(count)));
    for (auto _ : state) {
        double sum = 0;
        for (size_t i = 0; i < count; ++i) {
            ScriptValue position, result;
            position.SetInt32(int32_t(i));
            row.Thunk(row, *movie.VM, self, result, 1, &position);
            const bool number = result.GetKind() == ScriptValue::Kind_Number;
            sum += number ? result.GetNumber() : double(result.GetStringNode()->Size);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}
void BM_CharCodeAtWalk(benchmark::State& state) { Walk(state, StringInstanceMethods[4]); }
void BM_CharAtWalk(benchmark::State& state) { Walk(state, StringInstanceMethods[3]); }
BENCHMARK(BM_CharCodeAtWalk)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CharAtWalk)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// localeCompare of two 1 MB texts alike up to their last character (ASCII or non-ASCII), as a
// sort by localeCompare meets them, beside std::string::compare of the same bytes.
void LocaleCompare(benchmark::State& state, const std::string& piece)
{
    Movie movie;
    const std::string start = Haystack(piece);
    const ScriptValue self(movie.Text(start + "a"));
    const ScriptValue other(movie.Text(start + "b"));
    const MethodThunkEntry& row = StringInstanceMethods[6];
    for (auto _ : state) {
        ScriptValue result;
        row.Thunk(row, *movie.VM, self, result, 1, &other);
        benchmark::DoNotOptimize(result.GetNumber());
    }
}
void BM_LocaleCompareAscii(benchmark::State& state) { LocaleCompare(state, AsciiPiece); }
void BM_LocaleCompareWide(benchmark::State& state) { LocaleCompare(state, WidePiece); }
void BM_StdCompare(benchmark::State& state)
{
    const std::string a = Haystack(WidePiece) + "a", b = Haystack(WidePiece) + "b";
    for (auto _ : state) benchmark::DoNotOptimize(a.compare(b));
}
BENCHMARK(BM_LocaleCompareAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocaleCompareWide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdCompare)->Unit(benchmark::kMillisecond);

void StdFind(benchmark::State& state, const std::string& piece)
{
    const std::string hay = Haystack(piece);
    for (auto _ : state) benchmark::DoNotOptimize(hay.find("needle"));
}
void BM_StdFindAscii(benchmark::State& state) { StdFind(state, AsciiPiece); }
void BM_StdFindWide(benchmark::State& state) { StdFind(state, WidePiece); }
BENCHMARK(BM_StdFindAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdFindWide)->Unit(benchmark::kMillisecond);

void BM_RegExpReplaceGlobal(benchmark::State& state)
{
    Movie movie;
    const ASString self = movie.Text(Haystack(AsciiPiece));
    ScriptValue args[] = {ScriptValue(movie.Text("o[a-z]")), ScriptValue(movie.Text("g"))};
    ScriptPtr<ScriptObject> re;
    movie.VM->ConstructBuiltinObject(re, "RegExp", 2, args);
    const ScriptValue call[] = {ScriptValue(re.Get()), ScriptValue(movie.Text("_"))};
    auto* regexp = dynamic_cast<instance::RegExp*>(re.Get());
    for (auto _ : state) {
        regexp->LastIndex = 0;
        ScriptValue result;
        RegExpReplace(*movie.VM, self, 2, call, result);
        benchmark::DoNotOptimize(result.GetStringNode());
    }
}
BENCHMARK(BM_RegExpReplaceGlobal)->Unit(benchmark::kMillisecond);

// Patterns that PCRE gets rewritten: a dot (a class without the line terminators), \s (every
// Unicode space), and a quantified group holding a group (span, marker and callout).
const char* const RewrittenPatterns[] = {"o.", "o\\s", "(?:(o)|a)+[a-z]", "o[a-z]"};

void BM_RegExpReplaceRewritten(benchmark::State& state)
{
    Movie movie;
    const ASString self = movie.Text(Haystack(AsciiPiece));
    ScriptValue args[] = {ScriptValue(movie.Text(RewrittenPatterns[state.range(0)])), ScriptValue(movie.Text("g"))};
    ScriptPtr<ScriptObject> re;
    movie.VM->ConstructBuiltinObject(re, "RegExp", 2, args);
    const ScriptValue call[] = {ScriptValue(re.Get()), ScriptValue(movie.Text("_"))};
    state.SetLabel(RewrittenPatterns[state.range(0)]);
    for (auto _ : state) {
        ScriptValue result;
        RegExpReplace(*movie.VM, self, 2, call, result);
        benchmark::DoNotOptimize(result.GetStringNode());
    }
}
BENCHMARK(BM_RegExpReplaceRewritten)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_PcreExecLoop(benchmark::State& state)
{
    const std::string text = Haystack(AsciiPiece);
    const char* error = nullptr;
    int offset = 0;
    pcre* code = pcre_compile("o[a-z]", PCRE_UTF8, &error, &offset, nullptr);
    for (auto _ : state) {
        std::string out;
        int vector[99];
        int at = 0, copied = 0;
        while (pcre_exec(code, nullptr, text.data(), int(text.size()), at, PCRE_NO_UTF8_CHECK, vector, 99) > 0) {
            out.append(text, size_t(copied), size_t(vector[0] - copied));
            out += '_';
            copied = vector[1];
            at = vector[1] > vector[0] ? vector[1] : vector[1] + 1;
        }
        out.append(text, size_t(copied), std::string::npos);
        benchmark::DoNotOptimize(out.size());
    }
    pcre_free(code);
}
BENCHMARK(BM_PcreExecLoop)->Unit(benchmark::kMillisecond);

void BM_StdRegexReplace(benchmark::State& state)
{
    const std::string text = Haystack(AsciiPiece);
    const std::regex pattern("o[a-z]");
    for (auto _ : state) benchmark::DoNotOptimize(std::regex_replace(text, pattern, "_").size());
}
BENCHMARK(BM_StdRegexReplace)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
