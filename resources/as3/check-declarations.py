#!/usr/bin/env python3
"""Compares the ActionScript declarations in declarations/ with the member rows that the VM's native
classes register (ui/script/classes), so the two stay in step.

For every class it lists the members the VM binds (method, getter, setter, slot and constant rows,
with their namespace: the VM's builtin namespace, declared here as AS3, or public) and the members the
declaration file declares, and reports each difference. Global functions are compared the same way.
The classes of the top-level files are listed below by table; a file that defines one class
(`X::TypeDesc{flags, "Name", "package", ...}`) joins by itself, its file found from its package and
name, its constant rows static and its other rows instance members unless the table's name says
Class or Static. A row table the check does not cover is itself a difference, so a new table cannot
go unchecked. XML and XMLList, which no registry offers to the movies' scripts, are declared beside
the script tests and compared from there. Exit status 1 when anything differs. Prototype-only rows
are not class members and are not compared.

    resources/as3/check-declarations.py [repository root]
"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
CLASSES = os.path.join(ROOT, "ui", "script", "classes")
DECLS = os.path.join(ROOT, "resources", "as3", "declarations")
# Classes no registry offers to the movies' scripts (the library must not declare them, or a movie could
# name a class the VM would not find) are declared beside the script tests: XML and XMLList.
UNREGISTERED_DECLS = os.path.join(ROOT, "tests", "ui", "script", "xml-declarations")
UNREGISTERED = {"XML.as", "XMLList.as"}

VECTORS = ["Vector$int", "Vector$uint", "Vector$double", "Vector$String", "Vector$object"]

# (source file, row table) -> [(declaration file, static side)]
TABLES = {
    ("ObjectClass.cpp", "ObjectInstanceMethods"): [("Object.as", False)],
    ("ClassClass.cpp", "ClassProtocolRows"): [("Class.as", False)],
    ("FunctionClass.cpp", "CallableRows"): [("Function.as", False)],
    ("FunctionClass.cpp", "FunctionMembers"): [("Function.as", False)],
    ("BooleanClass.cpp", "BooleanInstanceMethods"): [("Boolean.as", False)],
    ("toplevel/Number.cpp", "NumberInstanceMethods"): [("Number.as", False)],
    ("toplevel/Number.cpp", "IntInstanceMethods"): [("int.as", False)],
    ("toplevel/Number.cpp", "UIntInstanceMethods"): [("uint.as", False)],
    ("NumberClass.cpp", "NumberClassMembers"): [("Number.as", True)],
    ("IntClass.cpp", "IntClassMembers"): [("int.as", True)],
    ("UIntClass.cpp", "UIntClassMembers"): [("uint.as", True)],
    ("toplevel/String.cpp", "StringInstanceMethods"): [("String.as", False)],
    ("toplevel/String.cpp", "StringClassMethods"): [("String.as", True)],
    ("ArrayMethods.cpp", "ArrayClass::InstanceMethods"): [("Array.as", False)],
    ("ArrayClass.cpp", "ArrayClassMembers"): [("Array.as", True)],
    ("toplevel/Math.cpp", "MathMethods"): [("Math.as", True)],
    ("toplevel/Math.cpp", "MathMembers"): [("Math.as", True)],
    ("toplevel/RegExp.cpp", "RegExpInstanceMethods"): [("RegExp.as", False)],
    ("toplevel/DateClass.cpp", "DateInstanceMethods"): [("Date.as", False)],
    ("toplevel/DateClass.cpp", "DateClassMethods"): [("Date.as", True)],
    ("QNameClass.cpp", "InstanceMethods"): [("QName.as", False)],
    ("NamespaceClass.cpp", "NamespaceInstanceMethods"): [("Namespace.as", False)],
    ("ErrorClass.cpp", "ErrorInstanceMethods"): [("Error.as", False)],
    ("ErrorClass.cpp", "ErrorInstanceMembers"): [("Error.as", False)],
    ("ErrorClass.cpp", "ErrorClassMethods"): [("Error.as", True)],
    ("__AS3__/vec/VectorMethods.cpp", "VectorClass::InstanceMethods"): [
        ("__AS3__/vec/%s.as" % v, False) for v in VECTORS],
    # SharedObject.cpp also defines SharedObjectFlushStatus, which owns the constant rows.
    ("flash/net/SharedObject.cpp", "ClassMethods"): [("flash/net/SharedObject.as", True)],
    ("flash/net/SharedObject.cpp", "Methods"): [("flash/net/SharedObject.as", False)],
    ("flash/net/SharedObject.cpp", "Constants"): [("flash/net/SharedObjectFlushStatus.as", True)],
}
# Declaration files whose public rows are declared in another namespace: Proxy's handlers are
# overridden by subclasses in flash_proxy (flash/utils/flash_proxy.as), the namespace the VM routes
# property operations to, so the base class declares them there too.
NAMESPACES = {"flash/utils/Proxy.as": "flash_proxy"}
GLOBALS = ("toplevel/GlobalFunctions.cpp", "GlobalFunctionRows")
# Tables that declare no class members: the global object's constant slots (Infinity, NaN and
# undefined are declared at the root as package-level constants; the describeType flags are read
# by name from the global scope).
UNCHECKED = {("ScriptGlobalObject.cpp", "GlobalMembers")}
KINDS = ("MethodThunkEntry", "SlotMemberEntry", "EventConstant")
# Global functions the VM's global object binds outside that table.
EXTRA_GLOBALS = {("", "trace"), ("", "print")}

STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')


def table_kinds(text):
    """Alternation of the row table types of a source file: the entry types and the file's aliases of
    them (`using Row = MethodThunkEntry;`)."""
    aliases = re.findall(r"\busing\s+(\w+)\s*=\s*(?:\w+::)*(?:%s)\s*;" % "|".join(KINDS), text)
    return "|".join(KINDS + tuple(aliases))


def builtin_aliases(text):
    """Names a source file gives the VM's builtin namespace URI (`constexpr const char* B = ...`)."""
    return set(re.findall(r"\b(\w+)\s*=\s*ScriptVM::BuiltinNamespaceUri\s*;", text))


def table_body(path, name):
    text = open(path, encoding="utf-8").read()
    m = re.search(r"(?:%s)\s+" % table_kinds(text) + re.escape(name) + r"\s*(?:\[[^\]]*\])?\s*=\s*\{", text)
    if not m:
        sys.exit("check-declarations: table %s not found in %s" % (name, path))
    depth, i = 1, m.end()
    while depth:
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        i += 1
    return text[m.end():i - 1]


def rows(path, name):
    """(name, builtin, uri text) of each row: the first string literal of a row is its name; the token
    after it names the namespace."""
    body = re.sub(r"//[^\n]*", "", table_body(path, name))
    aliases = builtin_aliases(open(path, encoding="utf-8").read())
    found = []
    for m in STRING.finditer(body):
        before = body[:m.start()].rstrip()
        if before.endswith(","):
            prev = body[:m.start()].rstrip()[:-1].rstrip()
            if prev.endswith('"'):
                continue  # a namespace text after the name, not a row of its own
        rest = body[m.end():].lstrip()
        token = ""
        if rest.startswith(","):
            token = re.match(r",\s*([^,}]*)", rest).group(1).strip()
        found.append((m.group(1), "Builtin" in token or token in aliases, token))
    return found


def table_names(text):
    """(kind, name) of every row table a source file defines."""
    return re.findall(r"\b(%s)\s+([\w:]+)\s*(?:\[[^\]]*\])?\s*=\s*\{" % table_kinds(text), text)


def discovered_tables(listed):
    """(source, table) -> [(declaration file, static side)] of the files that define one class each and
    whose tables the list above does not name; the tables no rule covers go to the second result."""
    found, uncovered = {}, []
    for dirpath, _, files in os.walk(CLASSES):
        for f in sorted(files):
            if not f.endswith(".cpp"):
                continue
            src = os.path.relpath(os.path.join(dirpath, f), CLASSES)
            text = open(os.path.join(dirpath, f), encoding="utf-8").read()
            classes = re.findall(r'const\s+ClassTypeDesc\s+[\w:]+::TypeDesc\s*\{\s*[^,{}]+,\s*"([\w$]+)",\s*"([\w.]*)"',
                                 text)
            for kind, table in table_names(text):
                key = (src, table)
                if key in listed or key == GLOBALS or key in UNCHECKED or "Prototype" in table:
                    continue
                if len(classes) != 1:
                    uncovered.append(key)
                    continue
                name, package = classes[0]
                decl = os.path.join(*package.split("."), name + ".as") if package else name + ".as"
                static = kind == "EventConstant" or "Class" in table or "Static" in table
                found[key] = [(decl, static)]
    return found, uncovered


def declared(path):
    """(name, static, namespace) of each member a declaration file declares, constructor excluded: the
    namespace is AS3, public or one of NAMESPACES. The members of an interface carry no namespace and
    are public."""
    cls = os.path.splitext(os.path.basename(path))[0]
    text = open(path, encoding="utf-8").read()
    interface = re.search(r"\binterface\s+" + re.escape(cls) + r"\b", text) is not None
    out = set()
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("//"):
            continue
        m = re.match(r"((?:\w+\s+)*?)(?:function\s+(?:(?:get|set)\s+)?|const\s+|var\s+)([\w$]+)", line)
        if not m or m.group(2) == cls:
            continue
        words = m.group(1).split()
        spaces = [w for w in words if w in ("public", "AS3") or w in NAMESPACES.values()]
        if interface and not spaces:
            spaces = ["public"]
        if len(spaces) != 1:
            continue
        out.add((m.group(2), "static" in words, spaces[0]))
    return out


def qualified(space, name):
    return name if space == "public" else "%s::%s" % (space, name)


def main():
    expected = {}
    problems = []
    discovered, uncovered = discovered_tables(TABLES)
    for src, table in uncovered:
        problems.append("%s: row table %s belongs to no single class; list it in the check" % (src, table))
    for (src, table), targets in list(TABLES.items()) + sorted(discovered.items()):
        for name, builtin, _ in rows(os.path.join(CLASSES, src), table):
            for decl, static in targets:
                space = "AS3" if builtin else NAMESPACES.get(decl, "public")
                expected.setdefault(decl, set()).add((name, static, space))
    for decl in sorted(UNREGISTERED):
        if os.path.exists(os.path.join(DECLS, decl)):
            problems.append("%s: no registry offers this class to scripts; declare it only in %s" %
                            (decl, os.path.relpath(UNREGISTERED_DECLS, ROOT)))
    for decl, want in sorted(expected.items()):
        path = os.path.join(UNREGISTERED_DECLS if decl in UNREGISTERED else DECLS, decl)
        if not os.path.exists(path):
            problems.append("%s: no declaration file" % decl)
            continue
        have = declared(path)
        # A member bound in both namespaces is declared once: two declarations would be ambiguous.
        both = {(n, st) for n, st, ns in want if ns == "AS3" and (n, st, "public") in want}
        want = {(n, st, ns) for n, st, ns in want if (n, st) not in both or (n, st, ns) in have}
        for name, static, space in sorted(want - have):
            problems.append("%s: the VM binds %s%s, not declared" % (decl, "static " if static else "",
                                                                     qualified(space, name)))
        for name, static, space in sorted(have - want):
            problems.append("%s: declares %s%s, which the VM does not bind" % (decl, "static " if static else "",
                                                                              qualified(space, name)))
    bound = {(uri if uri not in ("nullptr", "") else "", name)
             for name, _, uri in ((n, b, t.strip('"')) for n, b, t in rows(os.path.join(CLASSES, GLOBALS[0]), GLOBALS[1]))}
    bound |= EXTRA_GLOBALS
    present = set()
    for dirpath, _, files in os.walk(DECLS):
        for f in files:
            text = open(os.path.join(dirpath, f), encoding="utf-8").read()
            m = re.search(r"package\s*([\w.]*)\s*\{\s*public\s+native\s+function\s+(\w+)", text)
            if m:
                present.add((m.group(1), m.group(2)))
    for pkg, name in sorted(bound - present):
        problems.append("global function %s%s: bound, not declared" % (pkg + "." if pkg else "", name))
    for pkg, name in sorted(present - bound):
        problems.append("global function %s%s: declared, not bound" % (pkg + "." if pkg else "", name))
    for p in problems:
        print(p)
    if problems:
        print("check-declarations: %d difference(s)" % len(problems))
        return 1
    print("check-declarations: declarations match the VM's registered members")
    return 0


if __name__ == "__main__":
    sys.exit(main())
