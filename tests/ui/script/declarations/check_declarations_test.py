#!/usr/bin/env python3
"""Runs resources/as3/check-declarations.py on the repository as it stands (it must pass) and on a copy
of the class sources and declarations with one change each (it must find exactly that change)."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else
                       os.path.join(os.path.dirname(__file__), "..", "..", "..", ".."))
CHECK = os.path.join(ROOT, "resources", "as3", "check-declarations.py")
CLASSES = os.path.join("ui", "script", "classes")
DECLS = os.path.join("resources", "as3", "declarations")
XML_DECLS = os.path.join("tests", "ui", "script", "xml-declarations")

NEW_CLASS = '''
namespace WidgetMembers {
constexpr MethodThunkEntry Methods[] = {
    {Thunk, nullptr, "size", nullptr, RowGetter},
};
constexpr EventConstant Constants[] = {{"WIDE", "wide", 0}};
}
const ClassTypeDesc WidgetClass::TypeDesc{SealedClass, "Widget", "flash.widgets", &ObjectClass::TypeDesc, NoInterfaces};
'''


def run(root):
    done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
    return done.returncode, done.stdout


def edit(path, old, new):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    assert old in text, (path, old)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new, 1))


def add_file(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


class CheckDeclarationsTest(unittest.TestCase):
    def test_repository_matches(self):
        code, out = run(ROOT)
        self.assertEqual(code, 0, out)

    def test_each_change_is_reported(self):
        ev = os.path.join(CLASSES, "flash", "events")
        evd = os.path.join(DECLS, "flash", "events")
        cases = [
            ("a row added to a discovered class",
             lambda r: edit(os.path.join(r, ev, "TimerEvent.cpp"), '"updateAfterEvent"', '"updateAfterEvent"},\n'
                            '    {UpdateAfterEvent, nullptr, "repeatCount", nullptr, RowGetter'),
             ["flash/events/TimerEvent.as: the VM binds repeatCount, not declared"]),
            ("a constant renamed in a declaration",
             lambda r: edit(os.path.join(r, evd, "EventPhase.as"), "AT_TARGET", "AT_TARGETS"),
             ["flash/events/EventPhase.as: the VM binds static AT_TARGET, not declared",
              "flash/events/EventPhase.as: declares static AT_TARGETS, which the VM does not bind"]),
            ("an interface member dropped",
             lambda r: edit(os.path.join(r, evd, "IEventDispatcher.as"), "    function willTrigger", "    // willTrigger"),
             ["flash/events/IEventDispatcher.as: the VM binds willTrigger, not declared"]),
            ("a listed table's member dropped",
             lambda r: edit(os.path.join(r, DECLS, "Math.as"), "function abs", "function absolute"),
             ["Math.as: the VM binds static abs, not declared",
              "Math.as: declares static absolute, which the VM does not bind"]),
            ("a class in a new folder",
             lambda r: add_file(os.path.join(r, CLASSES, "flash", "widgets", "Widget.cpp"), NEW_CLASS),
             ["flash/widgets/Widget.as: no declaration file"]),
            ("a table in a file of no single class",
             lambda r: add_file(os.path.join(r, CLASSES, "flash", "widgets", "Rows.cpp"),
                                'constexpr MethodThunkEntry LooseRows[] = {\n    {Thunk, nullptr, "x", nullptr, RowGetter},\n};\n'),
             ["flash/widgets/Rows.cpp: row table LooseRows belongs to no single class; list it in the check"]),
            ("a proxy handler declared public",
             lambda r: edit(os.path.join(r, DECLS, "flash", "utils", "Proxy.as"),
                            "flash_proxy native function getProperty", "public native function getProperty"),
             ["flash/utils/Proxy.as: the VM binds flash_proxy::getProperty, not declared",
              "flash/utils/Proxy.as: declares getProperty, which the VM does not bind"]),
            ("a builtin row of a class declared with the tests",
             lambda r: edit(os.path.join(r, XML_DECLS, "XMLList.as"), "AS3 native function copy", "public native function copy"),
             ["XMLList.as: the VM binds AS3::copy, not declared",
              "XMLList.as: declares copy, which the VM does not bind"]),
            ("a class no registry offers declared in the library",
             lambda r: shutil.copy(os.path.join(r, XML_DECLS, "XML.as"), os.path.join(r, DECLS, "XML.as")),
             ["XML.as: no registry offers this class to scripts; declare it only in " + XML_DECLS]),
        ]
        for name, change, expected in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                shutil.copytree(os.path.join(ROOT, CLASSES), os.path.join(root, CLASSES))
                shutil.copytree(os.path.join(ROOT, DECLS), os.path.join(root, DECLS))
                shutil.copytree(os.path.join(ROOT, XML_DECLS), os.path.join(root, XML_DECLS))
                change(root)
                code, out = run(root)
                self.assertEqual(code, 1, out)
                found = [line for line in out.splitlines() if not line.startswith("check-declarations:")]
                self.assertEqual(sorted(found), sorted(expected))


if __name__ == "__main__":
    unittest.main()
