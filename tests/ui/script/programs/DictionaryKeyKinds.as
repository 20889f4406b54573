package {
public class DictionaryKeyKinds {}
}

import flash.events.EventDispatcher;
import flash.utils.Dictionary;

// Keys of every kind side by side: classes, functions, booleans, null and undefined are used as
// they are (so true and "true", null and "null" are apart); numeric texts fold into numbers only
// when they are plain digits; names of Object's members read through to the prototype until the
// dictionary holds them, and functions held as entries are called by name; typed loop variables convert the keys.

function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}
function named(k:*):String {
    if (k === EventDispatcher) return "class EventDispatcher";
    if (k === Dictionary) return "class Dictionary";
    if (k === local) return "function local";
    return typeof k + " " + k;
}
function local():void {}

var d:Dictionary = new Dictionary();
d[EventDispatcher] = "dispatcher class";
d[Dictionary] = "dictionary class";
d[local] = "function";
d[true] = "boolean";
d["true"] = "text true";
d[null] = "null";
d["null"] = "text null";
d[undefined] = "undefined";
d["undefined"] = "text undefined";
trace("read", d[EventDispatcher], d[Dictionary], d[local], d[true], d["true"], d[false]);
trace("empty values", d[null], d["null"], d[undefined], d["undefined"]);
var names:Array = [];
for (var k:* in d) names.push(named(k));
names.sort();
trace("keys", names.length, names.join(" | "));
var values:Array = [];
for each (var v:* in d) values.push(v);
values.sort();
trace("values", values.join(" | "));
trace("in", EventDispatcher in d, local in d, true in d, false in d, null in d, "EventDispatcher" in d);
trace("delete", delete d[EventDispatcher], EventDispatcher in d, delete d[EventDispatcher], delete d[true], d["true"]);

// Numeric texts: digits with at most a point and zeros after it are numbers; the rest are texts.
var n:Dictionary = new Dictionary();
n[1] = "one";
n[4294967296] = "big";
var texts:Array = [" 1", "+1", "0x1", "1.50", "1.0", "001", "4294967296", "1e0", "-0"];
var found:Array = [];
for each (var t:String in texts) found.push(t + "=" + n[t]);
trace("texts", found.join(", "));
trace("text deletes number", delete n["1.000"], 1 in n, delete n["1"]);

// Names of Object's members are not entries until stored.
var m:Dictionary = new Dictionary();
trace("member names", m.length, "length" in m, "toString" in m, typeof m["toString"], m.toString());
m["length"] = 3;
trace("stored length", m.length, "length" in m, delete m.length, m.length);
m["toString"] = "shadow";
attempt("shadowed call", function ():* { return m.toString(); });
attempt("shadowed read", function ():* { return m["toString"]; });
delete m["toString"];
attempt("unshadowed call", function ():* { return m.toString(); });

// Functions held as entries are called as methods of the dictionary, by any form of name.
var calls:Dictionary = new Dictionary();
calls["f"] = function (a:*):String { return "f " + a + " " + (this === calls); };
calls[5] = function ():String { return "five"; };
var loose:* = calls;
var fname:String = "f";
attempt("entry calls", function ():* { return [calls.f(1), calls["f"](2), loose.f(3), loose[fname](4), loose[5]()].join(", "); });
attempt("missing entry call", function ():* { return calls.g(); });
calls["toString"] = function ():String { return "own text"; };
trace("own toString", calls.toString(), String(calls), "" + calls);

// Typed loop variables convert the keys they are given.
var one:Dictionary = new Dictionary();
one[{}] = 1;
one["word"] = 2;
one[7] = 3;
var asText:Array = [];
for (var s:String in one) asText.push(s);
asText.sort();
var asNumber:Array = [];
for (var x:Number in one) asNumber.push(x);
var numbers:Array = asNumber.filter(function (x:Number, ...rest):Boolean { return !isNaN(x); });
trace("typed keys", asText.join(","), asNumber.length, numbers.join(","));
var self:Dictionary = new Dictionary();
self[self] = "self";
trace("self", self[self], self in self);
