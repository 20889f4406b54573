// The argument counts the native rows accept against the signatures the ActionScript declarations
// give the compiler: a script compiled against a declaration must be able to make every call the
// declaration allows, and the VM refuses the others with ArgumentError 1063 as the player does.
#include "ui/script/classes/ArrayClass.h"
#include "ui/script/classes/BooleanClass.h"
#include "ui/script/classes/ClassRegistrationTable.h"
#include "ui/script/classes/ConstructorArgumentCounts.h"
#include "ui/script/classes/FunctionClass.h"
#include "ui/script/classes/IntClass.h"
#include "ui/script/classes/NamespaceClass.h"
#include "ui/script/classes/NumberClass.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/QNameClass.h"
#include "ui/script/classes/StringClass.h"
#include "ui/script/classes/UIntClass.h"
#include "ui/script/classes/VectorClass.h"
#include "ui/script/classes/toplevel/DateClass.h"
#include "ui/script/classes/toplevel/Math.h"
#include "ui/script/classes/toplevel/RegExp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace Vantorium::Wqo;

namespace {

// The parameters of one declared member, kept under (static side, kind, name).
struct DeclaredSignature {
    unsigned Required = 0;
    unsigned Optional = 0;
    bool Rest = false;
};
using MemberKey = std::tuple<bool, uint32_t, std::string>;

struct DeclaredClass {
    bool Found = false;
    std::map<MemberKey, DeclaredSignature> Members;
};

// Splits a parameter list at the commas outside quotes and brackets.
std::vector<std::string> SplitParameters(const std::string& list)
{
    std::vector<std::string> parts;
    std::string current;
    int depth = 0;
    char quote = 0;
    for (char c : list) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(' || c == '[' || c == '<') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '>') {
            --depth;
        } else if (c == ',' && depth == 0) {
            parts.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    if (current.find_first_not_of(" \t") != std::string::npos) parts.push_back(current);
    return parts;
}

// Reads one declaration file: one member per line, "[modifiers] function [get|set] name(params)".
// Constructors have no row: theirs is kept under the class's name and matches none.
DeclaredClass ReadDeclarations(const std::string& path)
{
    DeclaredClass out;
    std::ifstream in(path);
    if (!in) return out;
    out.Found = true;
    std::string line;
    while (std::getline(in, line)) {
        const size_t fn = line.find("function ");
        if (fn == std::string::npos || line.find("//") < fn) continue;
        std::istringstream head(line.substr(0, fn));
        bool isStatic = false;
        for (std::string word; head >> word;)
            isStatic |= word == "static";
        std::string rest = line.substr(fn + 9);
        uint32_t kind = MethodThunkEntry::Member_Method;
        if (rest.rfind("get ", 0) == 0 && rest.find('(') > 4) {
            kind = MethodThunkEntry::Member_Getter;
            rest = rest.substr(4);
        } else if (rest.rfind("set ", 0) == 0 && rest.find('(') > 4) {
            kind = MethodThunkEntry::Member_Setter;
            rest = rest.substr(4);
        }
        const size_t open = rest.find('('), close = rest.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        std::string name = rest.substr(0, open);
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        DeclaredSignature sig;
        for (const std::string& p : SplitParameters(rest.substr(open + 1, close - open - 1))) {
            if (p.find("...") != std::string::npos)
                sig.Rest = true;
            else if (p.find('=') != std::string::npos)
                ++sig.Optional;
            else
                ++sig.Required;
        }
        out.Members[{isStatic, kind, name}] = sig;
    }
    return out;
}

std::string DeclarationPath(const ClassTypeDesc& desc)
{
    std::string path = ORV_AS3_DECLARATIONS_DIR;
    for (const char* p = desc.PackageName; p && *p; ++p) {
        if (p == desc.PackageName) path += '/';
        path += *p == '.' ? '/' : *p;
    }
    std::string name = desc.Name;
    // The compiler names the vector of objects in lower case.
    if (name == "Vector$Object") name = "Vector$object";
    return path + "/" + name + ".as";
}

// Every record whose rows scripts reach: the registry's, and those of the classes the VM builds.
std::vector<const ClassRegistration*> ScriptRecords()
{
    std::vector<const ClassRegistration*> records = {
        &ObjectClass::Registration,
        &FunctionClass::Registration,
        &BooleanClass::Registration,
        &NumberClass::Registration,
        &IntClass::Registration,
        &UIntClass::Registration,
        &StringClass::Registration,
        &ArrayClass::Registration,
        &NamespaceClass::Registration,
        &QNameClass::Registration,
        &DateClass::Registration,
        &MathClass::Registration,
        &RegExpClass::Registration,
        &VectorClass::IntRegistration,
        &VectorClass::UIntRegistration,
        &VectorClass::DoubleRegistration,
        &VectorClass::StringRegistration,
        &VectorClass::ObjectRegistration,
    };
    for (size_t i = 0; ClassRegistrationTable[i]; ++i)
        if (std::find(records.begin(), records.end(), ClassRegistrationTable[i]) == records.end())
            records.push_back(ClassRegistrationTable[i]);
    return records;
}

std::string CountText(uint32_t min, uint32_t max)
{
    return std::to_string(min) + ".." + (max == MethodThunkEntry::AnyArgumentCount ? "any" : std::to_string(max));
}

// Compares each row with its declaration; returns "Class member: row a..b, declared c..d" lines.
std::vector<std::string> FindMismatches(const ClassRegistration& record, const DeclaredClass& declared)
{
    std::vector<std::string> found;
    const std::string owner = std::string(record.TypeDesc->PackageName && *record.TypeDesc->PackageName
                                      ? std::string(record.TypeDesc->PackageName) + "."
                                      : "")
        + record.TypeDesc->Name;
    const auto compare = [&](const MethodThunkEntry* rows, unsigned count, bool isStatic) {
        for (unsigned i = 0; i < count; ++i) {
            const MethodThunkEntry& row = rows[i];
            const auto it = declared.Members.find({isStatic, row.GetMemberKind(), row.Name});
            // Members the declarations leave out are the other check's business.
            if (it == declared.Members.end()) continue;
            const DeclaredSignature& sig = it->second;
            const uint32_t min = sig.Required;
            const uint32_t max = sig.Rest ? uint32_t(MethodThunkEntry::AnyArgumentCount) : sig.Required + sig.Optional;
            // A row open at the top accepts every count (the VM reads no minimum then): a
            // declared rest parameter matches it, and the body checks the required ones.
            const bool rowAny = row.GetMaxArgs() == MethodThunkEntry::AnyArgumentCount;
            if (rowAny ? sig.Rest : row.GetMinArgs() == min && row.GetMaxArgs() == max) continue;
            const char* kinds[] = {"", " get", " set"};
            found.push_back(owner + (isStatic ? " static" : "") + kinds[row.GetMemberKind() % 3] + " " + row.Name
                + ": row " + CountText(row.GetMinArgs(), row.GetMaxArgs()) + ", declared " + CountText(min, max));
        }
    };
    compare(record.ClassMethods, record.ClassMethodCount, true);
    compare(record.InstanceMethods, record.InstanceMethodCount, false);
    return found;
}

TEST(NativeArgumentCounts, RowsAcceptWhatTheDeclarationsAllow)
{
    // Differences kept on purpose, each with its reason.
    const std::set<std::string> allowed = {
        // Bodies that take their arguments raw over rows of 0 to 63 and answer a count themselves
        // (nothing, 2007 or 1063), as their member tables give them.
        "flash.display.BitmapData merge: row 0..63, declared 7..7",
        "flash.display.BitmapData paletteMap: row 0..63, declared 3..7",
        "flash.display.BitmapData perlinNoise: row 0..63, declared 6..9",
        "flash.display.BitmapData threshold: row 0..63, declared 5..8",
        "flash.display.DisplayObjectContainer removeChild: row 0..63, declared 1..1",
        "flash.display.Graphics beginGradientFill: row 0..63, declared 4..8",
        "flash.display.Graphics drawRoundRectComplex: row 0..63, declared 8..8",
        "flash.display.Graphics lineGradientStyle: row 0..63, declared 4..8",
        "flash.display.Graphics lineStyle: row 0..63, declared 0..8",
        // The unimplemented send only logs; its member table gives it up to 63 arguments.
        "flash.net.SharedObject send: row 0..63, declared 0..any",
        // Proxy's own handlers only raise their errors; their rows also take a call without the name.
        "flash.utils.Proxy deleteProperty: row 0..1, declared 1..1",
        "flash.utils.Proxy getDescendants: row 0..1, declared 1..1",
        "flash.utils.Proxy getProperty: row 0..1, declared 1..1",
        "flash.utils.Proxy hasProperty: row 0..1, declared 1..1",
        "flash.utils.Proxy isAttribute: row 0..1, declared 1..1",
        "flash.utils.Proxy nextName: row 0..1, declared 1..1",
        "flash.utils.Proxy nextNameIndex: row 0..1, declared 1..1",
        "flash.utils.Proxy nextValue: row 0..1, declared 1..1",
        "flash.utils.Proxy setProperty: row 0..2, declared 2..2",
    };
    std::set<std::string> seen;
    size_t compared = 0;
    for (const ClassRegistration* record : ScriptRecords()) {
        const DeclaredClass declared = ReadDeclarations(DeclarationPath(*record->TypeDesc));
        if (!declared.Found) continue;
        ++compared;
        for (const std::string& m : FindMismatches(*record, declared)) {
            std::cout << "differs: " << m << "\n";
            seen.insert(m);
            EXPECT_TRUE(allowed.count(m)) << m;
        }
    }
    EXPECT_GT(compared, 150u) << "the declarations folder was not found";
    for (const std::string& m : allowed)
        EXPECT_TRUE(seen.count(m)) << "no longer differs: " << m;
}

// The constructor a class file declares, whose parameter list may run over several lines; a class
// that declares none has the implicit one without parameters. Found is false for interfaces.
struct DeclaredConstructor {
    bool Found = false;
    DeclaredSignature Signature;
};

DeclaredConstructor ReadConstructor(const std::string& path, const std::string& name)
{
    DeclaredConstructor out;
    std::ifstream in(path);
    if (!in) return out;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!std::regex_search(text, std::regex("\\bclass\\s+" + name + "\\b"))) return out;
    out.Found = true;
    std::smatch m;
    if (!std::regex_search(text, m, std::regex("function\\s+" + name + "\\s*\\(([^)]*)\\)"))) return out;
    for (const std::string& p : SplitParameters(m[1].str())) {
        if (p.find("...") != std::string::npos)
            out.Signature.Rest = true;
        else if (p.find('=') != std::string::npos)
            ++out.Signature.Optional;
        else
            ++out.Signature.Required;
    }
    return out;
}

TEST(NativeArgumentCounts, ConstructorsTakeWhatTheDeclarationsAllow)
{
    // Classes left without a row on purpose, each with its reason.
    const std::set<std::string> allowed = {
        // The player builds them from more numbers than scripts may pass.
        "flash.geom.Matrix3D: no row, declared 0..1",
        "flash.geom.PerspectiveProjection: no row, declared 0..0",
        // Arguments past its thirteenth are ignored.
        "flash.text.TextFormat: no row, declared 0..13",
        // The filters without a renderer ignore every argument.
        "flash.filters.ConvolutionFilter: no row, declared 0..9",
        "flash.filters.DisplacementMapFilter: no row, declared 0..9",
        "flash.filters.GradientBevelFilter: no row, declared 0..11",
        "flash.filters.GradientGlowFilter: no row, declared 0..11",
        "flash.filters.ShaderFilter: no row, declared 0..1",
        // The code and level texts take the place of the declared info object.
        "flash.events.NetStatusEvent: row 1..5, declared 1..4",
    };
    std::set<std::string> seen, named;
    size_t compared = 0;
    for (const ClassRegistration* record : ScriptRecords()) {
        const ClassTypeDesc& desc = *record->TypeDesc;
        const std::string package = desc.PackageName ? desc.PackageName : "";
        // The language's own classes and the vectors take their counts as their own Parts give them.
        if (package.empty() || package == "__AS3__.vec") continue;
        const std::string owner = package + "." + desc.Name;
        named.insert(owner);
        const DeclaredConstructor declared = ReadConstructor(DeclarationPath(desc), desc.Name);
        if (!declared.Found) continue;
        ++compared;
        const DeclaredSignature& sig = declared.Signature;
        ASSERT_FALSE(sig.Rest) << owner;
        const ConstructorArgumentCount* row = FindConstructorArgumentCount(desc);
        const std::string declaredText = CountText(sig.Required, sig.Required + sig.Optional);
        std::string m;
        if (!row)
            m = owner + ": no row, declared " + declaredText;
        else if (row->Required != sig.Required || row->Declared != sig.Required + sig.Optional)
            m = owner + ": row " + CountText(row->Required, row->Declared) + ", declared " + declaredText;
        if (m.empty()) continue;
        std::cout << "differs: " << m << "\n";
        seen.insert(m);
        EXPECT_TRUE(allowed.count(m)) << m;
    }
    EXPECT_GT(compared, 100u) << "the declarations folder was not found";
    for (const std::string& m : allowed)
        EXPECT_TRUE(seen.count(m)) << "no longer differs: " << m;
    // A row that names no class would hide a misspelt one.
    for (unsigned i = 0; i < ConstructorArgumentCountRows; ++i) {
        const char* name = ConstructorArgumentCounts[i].QualifiedName;
        EXPECT_TRUE(named.count(name)) << name;
    }
}

} // namespace
