// The movie root's report of live script objects: every object reached from the VM's globals and
// from the script objects of the movie's display objects, counted by class (class objects as
// "class <name>"). Each class line names
// the file that defines the class; below it come its objects' addresses (with the anonymous-only
// flag, those of plain Objects alone). Closing lines give the collector's possible cycle roots
// and the overall figures, unless the flags leave them out.
#include "ui/script/ScriptMovieRoot.h"

#include "ui/script/AbcFile.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptDisplayObject.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptTraits.h"
#include "ui/script/ScriptVM.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

namespace Vantorium::Wqo {

namespace {

// The walk's work list; the collector's visitors carry no context of their own.
thread_local std::vector<ScriptCollectable*>* tPending = nullptr;

void NoteChild(ScriptCycleCollector*, ScriptCollectable** child)
{
    if (*child) tPending->push_back(*child);
}

struct ClassLine {
    std::string File;
    std::vector<const void*> Objects;
};

std::string ShortName(const std::string& name)
{
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

} // namespace

void ScriptMovieRoot::PrintObjectsReport(uint32_t flags, const char* filter)
{
    ScriptVM* vm = GetVM();
    if (!vm) return;
    const bool shortNames = (flags & Report_ShortFileNames) != 0;
    const std::string wanted = filter ? filter : "";

    // Reachability over counted references, with a stack of our own however deep the graph.
    std::vector<ScriptCollectable*> pending;
    if (ScriptObject* global = vm->GetGlobalObject()) pending.push_back(global);
    for (size_t i = 0; i < vm->GetGlobalCount(); ++i)
        if (ScriptObject* global = vm->GetGlobal(i)) pending.push_back(global);
    for (ScriptDisplayObject* peer = pFirstPeer; peer; peer = peer->GetNextPeer())
        if (ScriptObject* object = peer->GetScriptObject()) pending.push_back(object);
    std::unordered_set<ScriptCollectable*> seen;
    std::map<std::string, ClassLine> classes;
    size_t reached = 0;
    std::vector<ScriptCollectable*>* outer = tPending;
    tPending = &pending;
    while (!pending.empty()) {
        ScriptCollectable* item = pending.back();
        pending.pop_back();
        if (!seen.insert(item).second) continue;
        item->ForEachChild(&vm->GetCollector(), NoteChild);
        auto* object = dynamic_cast<ScriptObject*>(item);
        ScriptTraits* traits = object ? object->GetTraits() : nullptr;
        if (!traits) continue;
        ASString name(vm->GetStringManager());
        traits->GetQualifiedName(name, true);
        // A class object is named by its class: "class Array" beside the Arrays themselves.
        const bool isClass = dynamic_cast<ScriptClassTraits*>(traits) != nullptr;
        const AbcFile* file = traits->GetAbcFile();
        std::string fileName = file ? file->Name.ToCStr() : "";
        if (!wanted.empty() && fileName.find(wanted) == std::string::npos) continue;
        ++reached;
        ClassLine& line = classes[std::string(isClass ? "class " : "") + (name.ToCStr() ? name.ToCStr() : "")];
        line.File = shortNames ? ShortName(fileName) : fileName;
        line.Objects.push_back(object);
    }
    tPending = outer;

    char text[256];
    LogById(Log_Trace, "Objects report");
    for (const auto& [name, line] : classes) {
        std::string head = std::to_string(line.Objects.size()) + " " + name;
        if (!line.File.empty()) head += " (" + line.File + ")";
        LogById(Log_Trace, head.c_str());
        const bool anonymous = name == "Object";
        if ((flags & Report_OnlyAnonymousAddresses) && !anonymous) continue;
        for (const void* object : line.Objects) {
            std::snprintf(text, sizeof text, "  @%p", object);
            LogById(Log_Trace, text);
        }
    }
    ScriptCycleCollector& collector = vm->GetCollector();
    if (!(flags & Report_NoCircularReferences)) {
        std::snprintf(text, sizeof text, "Possible cycle roots: %" PRIu32,
                      collector.GetRootCount(ScriptCycleCollector::GenerationCount - 1));
        LogById(Log_Trace, text);
    }
    if (!(flags & Report_NoOverallStats)) {
        std::snprintf(text, sizeof text, "Objects reached: %zu of %zu live, %zu weak proxies", reached,
                      collector.GetObjectCount(), collector.GetWeakProxyCount());
        LogById(Log_Trace, text);
    }
}

} // namespace Vantorium::Wqo
