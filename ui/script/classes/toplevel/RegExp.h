// RegExp: regular expressions compiled by PCRE in UTF-8 mode (from a pattern rewritten to the
// language's matching rules) and matched on the UTF-8 bytes of script strings; `index` and
// `lastIndex` count characters. Searches are bounded (match and
// recursion limits; a search that reaches them finds nothing), a subject that is not valid UTF-8
// matches nothing (surrogates encoded on their own excepted), and a start offset inside a
// character moves on to the next character. Also the String methods that take a regular
// expression: match, replace, search and split.
#pragma once

#include "ui/kernel/HeldBytes.h"
#include "ui/player/ASString.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptInstanceTraits.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"

#include <cstdint>
#include <string>
#include <vector>

struct real_pcre;
struct pcre_extra;

namespace Vantorium::Wqo {

namespace instance {

class RegExp : public Object {
public:
    RegExp(ScriptCycleCollector* collector, ScriptTraits* traits);
    ~RegExp() override;

    // new RegExp(pattern, flags): compiles the pattern; TypeError 1100 for flags beside a RegExp.
    void InitInstance(unsigned argc, const ScriptValue* argv) override;
    // Compiles source with the flag text (no script error: a bad pattern leaves Code null).
    void Compile(const char* source, size_t size, const char* flags, size_t flagsSize);

    // One search from LastIndex (global, which then moves past the match or back to 0) or 0;
    // the match result Array into result, or null.
    void Exec(ScriptVM& vm, const ASString& subject, ScriptValue& result);
    // The same search and lastIndex rules without the result Array: PCRE's count (negative when
    // nothing matched) with the byte offsets in vector (VectorSize ints); MatchStart and
    // MatchLength in characters.
    int Search(const ASString& subject, int* vector);
    // One search from a byte offset that reads and changes no state: PCRE's count with the byte
    // offsets in vector.
    int MatchFrom(const ASString& subject, size_t start, int* vector);
    // The match result Array of a search: the groups, index (a character position) and input,
    // and the named groups.
    void MakeResult(ScriptVM& vm, const ASString& subject, const int* vector, int rc, int32_t index,
                    ScriptValue& result);
    // Capturing groups of the pattern (0 when it did not compile).
    int GetGroupCount() const;
    static constexpr int VectorSize = 99;
    // "/source/flags".
    ASString TextForm(ASStringManager& strings) const;
    void FlagText(char* out) const;

    // How the groups a script sees lie among those of the pattern PCRE compiled.
    struct Layout {
        std::vector<int> Groups; // PCRE's number of each script group (0 for the whole match)
        int PcreGroups = 0;
        // A quantified group holding groups: the PCRE group holding its last iteration's span,
        // and the PCRE groups First..Last inside it.
        struct Repeat {
            int Span, First, Last;
        };
        std::vector<Repeat> Repeats;
        // What callout n + 1 checks: that the span Group did not end empty, or that Group was
        // (Fresh) or was not (Stale) set in the current iteration of every quantified group
        // around it, whose iterations start at the Markers.
        struct Callout {
            enum Kind : uint8_t { Empty, Fresh, Stale } What;
            int Group;
            std::vector<int> Markers;
        };
        std::vector<Callout> Callouts;
    };
    Layout Groups;

    // The bounds every search runs under.
    static constexpr unsigned long MatchLimit = 1000000;
    static constexpr unsigned long RecursionLimit = 4000;

    real_pcre* Code = nullptr;
    pcre_extra* Extra = nullptr;
    int32_t MatchStart = -1;
    int32_t MatchLength = 0;
    ASString Source;
    bool Global = false;
    int32_t LastIndex = 0;
    int32_t Options = 0x800;
    bool HasNamedGroups = false;

private:
    // The bytes PCRE searches for the subject (its own, or a copy with its surrogates masked), or
    // null when it is not valid UTF-8; remembered for the last subject searched.
    const char* MatchableText(const ASString& subject);
    ASString CheckedSubject;
    bool CheckedValid = false;
    std::string Masked;
    std::vector<int> RawVector; // PCRE's own vector, hidden groups included
    // The compiled pattern and its layout live outside the movie's heap: what the budget granted.
    HeldCharge CompiledCharge;
};

} // namespace instance

class RegExpInstanceTraits : public ScriptInstanceTraits {
public:
    RegExpInstanceTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptTraits* parent);
    void MakeObject(ScriptValue& out) override;
};

class RegExpClass : public ScriptClass {
public:
    RegExpClass(ScriptCycleCollector* collector, ScriptClassTraits* traits) : ScriptClass(collector, traits) {}

    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;

    // RegExp(...) constructs as new does; a RegExp without flags comes back as it is.
    void Call(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    // The prototype is itself an empty RegExp.
    ScriptObject* MakePrototype() override;
    void AddPrototypeMembers(ScriptObject& prototype) override;
};

// Whether value is a RegExp object.
bool IsRegExpValue(ScriptVM& vm, const ScriptValue& value);
// The String methods over a converted this.
void RegExpMatch(ScriptVM& vm, const ASString& self, unsigned argc, const ScriptValue* argv, ScriptValue& result);
void RegExpReplace(ScriptVM& vm, const ASString& self, unsigned argc, const ScriptValue* argv, ScriptValue& result);
void RegExpSearch(ScriptVM& vm, const ASString& self, unsigned argc, const ScriptValue* argv, ScriptValue& result);
void RegExpSplit(ScriptVM& vm, const ASString& self, const ScriptValue& separator, unsigned argc,
                 const ScriptValue* argv, ScriptValue& result);
// Appends a value to an Array object; false when memory ran out (MemoryError 1000 raised).
bool ArrayPush(ScriptObject* array, const ScriptValue& value);

} // namespace Vantorium::Wqo
