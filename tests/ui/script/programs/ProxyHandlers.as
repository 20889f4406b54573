package {
public class ProxyHandlers {}
}

import flash.utils.Proxy;
import flash.utils.flash_proxy;

// What the handlers' results become: hasProperty and deleteProperty answers are converted to
// Boolean, nextName's is handed over unconverted, compound assignments read then write, errors a
// handler throws reach the script that made the access, and a descendants access never reaches
// a getDescendants handler.

var calls:Array = [];

class Answers extends Proxy {
    override flash_proxy function getProperty(name:*):* {
        calls.push("get " + name);
        return name == "n" ? 1 : "v" + name;
    }
    override flash_proxy function setProperty(name:*, value:*):void { calls.push("set " + name + "=" + value); }
    override flash_proxy function hasProperty(name:*):Boolean {
        var answers:Object = {text: "yes", empty: "", zero: 0, object: {}};
        if (name == "throw") throw new RangeError("has", 3);
        return answers[name];
    }
    override flash_proxy function deleteProperty(name:*):Boolean {
        var one:* = 1;
        var none:* = null;
        if (name == "throw") throw new TypeError("delete", 4);
        return name == "one" ? one : none;
    }
    override flash_proxy function callProperty(name:*, ...rest):* {
        return name + "(" + rest.length + ":" + rest[0].length + ")";
    }
    override flash_proxy function getDescendants(name:*):* { return "descendants " + name; }
    override flash_proxy function nextNameIndex(index:int):int { return index < 3 ? index + 1 : 0; }
    override flash_proxy function nextName(index:int):String { return index == 2 ? null : "k" + index; }
    override flash_proxy function nextValue(index:int):* { return index * 10; }
}

class NumberNames extends Proxy {
    override flash_proxy function nextNameIndex(index:int):int { return index < 2 ? index + 1 : 0; }
    override flash_proxy function nextName(index:int):String { return String(index * 5); }
}

// Indexes that skip: each step asks for the next index, then the name or the value at it.
var steps:Array = [];
class Steps extends Proxy {
    override flash_proxy function nextNameIndex(index:int):int {
        steps.push("i" + index);
        return index < 6 ? index + 2 : 0;
    }
    override flash_proxy function nextName(index:int):String {
        steps.push("n" + index);
        return "k" + index;
    }
    override flash_proxy function nextValue(index:int):* {
        steps.push("v" + index);
        return index * 100;
    }
}

function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}

var p:* = new Answers();
trace("has", "text" in p, "empty" in p, "zero" in p, "object" in p, "missing" in p);
attempt("has throws", function ():* { return "throw" in p; });
trace("delete", delete p.one, delete p.two, delete p[1]);
attempt("delete throws", function ():* { return delete p["throw"]; });
p.n += 5;
p.m++;
trace("compound", calls.join("; "));
calls.length = 0;
var typed:Answers = new Answers();
trace("typed", typed["a"], typed.flash_proxy::getProperty("c"));
// Through a typed reference the compiler reads the property and calls what it gave.
attempt("typed call", function ():* { return typed["b"](1, 2); });
typed["d"] = 4;
trace("typed calls", calls.join("; "));
trace("calls", p.go(), p.go(1, [2, 3]));
attempt("bracket call", function ():* { return p["dyn"]("x"); });
attempt("descendants", function ():* { return p..child; });
var listed:Array = [];
for (var k:* in p) listed.push(k);
trace("names", listed.join(","), listed.length);
var each:Array = [];
for each (var v:* in p) each.push(v);
trace("values", each.join(","));
var q:* = new NumberNames();
var numbers:Array = [];
for (var name:* in q) numbers.push(typeof name + " " + name);
trace("number names", numbers.join(","));
attempt("number names values", function ():* { var a:Array = []; for each (var x:* in q) a.push(x); return a; });
var stepper:* = new Steps();
var stepped:Array = [];
for (var sk:* in stepper) stepped.push(sk);
trace("steps names", stepped.join(","), steps.join(","));
steps.length = 0;
stepped.length = 0;
for each (var sv:* in stepper) stepped.push(sv);
trace("steps values", stepped.join(","), steps.join(","));
steps.length = 0;
stepped.length = 0;
for (var ss:String in stepper) {
    stepped.push(ss);
    break;
}
trace("steps break", stepped.join(","), steps.join(","));
