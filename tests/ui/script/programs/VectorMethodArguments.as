package {
public class VectorMethodArguments {}
}

// Vector methods with unusual arguments, per element type: the stack and queue methods on empty and
// fixed vectors, splice and slice argument forms, concat of other types, join and toString of every
// element type, indexOf and lastIndexOf start forms, the callback methods with a this object and
// with callbacks that declare fewer parameters, and sort with compare functions.

class Sq {
    public var s:Number;
    public function Sq(s:Number) { this.s = s; }
    public function toString():String { return "Sq" + s; }
}
class Sub extends Sq { public function Sub() { super(9); } }
class Sep { public function toString():String { return "<>"; } }

function attempt(label:String, f:Function):void {
    try { trace(label, f()); } catch (e:Error) { trace(label, e); }
}

// pop, shift, push and unshift on empty vectors answer each type's default.
trace("P1", new <int>[].pop(), new <uint>[].pop(), new <Number>[].pop(), "[" + new <String>[].pop() + "]", new <Boolean>[].pop(), new <Object>[].pop(), new <Sq>[].pop(), new <*>[].shift());
trace("P2", new <int>[].shift(), new <Number>[].shift(), new <String>[].shift() === "", new <Sq>[].shift() === undefined);
trace("P3", new <int>[].push(), new <String>[].unshift(), new <int>[1].push(), new <int>[1].unshift());
var sn:Vector.<String> = new <String>[null, "a"];
trace("P4", sn.shift() === null, sn.pop(), sn.length);
var pi:Vector.<int> = new <int>[];
var nineteen:* = 1.9, two:* = "2", nul:* = null, undef:* = undefined;
trace("P5", pi.push(nineteen, two, nul, undef), pi);
attempt("P6", function ():* { return pi.unshift(nineteen); });
attempt("P7", function ():* { return pi.unshift(5, 6) + " " + pi; });
attempt("P8", function ():* { var n:Vector.<Number> = new <Number>[]; var one:* = 1; return n.push(one) + " " + n; });
attempt("P9", function ():* { var n:Vector.<Number> = new <Number>[]; var f:* = 1.5; return n.unshift(f) + " " + n; });
attempt("P10", function ():* { var o:Vector.<Object> = new <Object>[]; return o.unshift(null, 1, "a") + " " + o; });
attempt("P11", function ():* { var o:Vector.<Sq> = new <Sq>[]; return o.unshift(new Sub(), null) + " " + o; });
attempt("P12", function ():* { var o:Vector.<Sq> = new <Sq>[]; return o.push(new Sub(), null) + " " + o; });
attempt("P13", function ():* { var o:Vector.<String> = new <String>[]; return o.push(1, null, undefined, true) + " " + o.join("|"); });

// Fixed vectors: every change of the length is refused, reordering is not.
var fx:Vector.<int> = new Vector.<int>(2, true);
attempt("F1", function ():* { return fx.push(); });
attempt("F2", function ():* { return fx.pop(); });
attempt("F3", function ():* { return fx.unshift(); });
attempt("F4", function ():* { return fx.splice(0, 0); });
attempt("F5", function ():* { return fx.splice(); });
attempt("F6", function ():* { fx.length = 2; return fx.length; });
attempt("F7", function ():* { fx[0] = 3; return fx.reverse(); });
attempt("F8", function ():* { return fx.sort(function (a:int, b:int):int { return a - b; }); });
attempt("F9", function ():* { return fx.concat(new <int>[5]).fixed + " " + fx.slice().fixed; });
attempt("F10", function ():* { return delete fx[1]; });
attempt("F11", function ():* { return fx + " " + fx.length + " " + fx.fixed; });
attempt("F12", function ():* { return new Vector.<int>(0, true).shift(); });
attempt("F13", function ():* { return fx.map(function (x:int, i:int, v:Vector.<int>):int { return x + 1; }).fixed; });

// splice: start counted from the end, missing count, insertions, ranges past the end.
function sp(label:String, src:Array, ...args):void {
    var v:Vector.<int> = Vector.<int>(src);
    try {
        var r:Vector.<int> = v.splice.apply(v, args);
        trace(label, "[" + r + "]", "[" + v + "]");
    } catch (e:Error) { trace(label, e, "[" + v + "]"); }
}
sp("S1", [0, 1, 2, 3]);
sp("S2", [0, 1, 2, 3], 1);
sp("S3", [0, 1, 2, 3], -2);
sp("S4", [0, 1, 2, 3], -10);
sp("S5", [0, 1, 2, 3], 1, 2);
sp("S6", [0, 1, 2, 3], 1, 0, 7, 8);
sp("S7", [0, 1, 2, 3], 1, 2, 7);
sp("S8", [0, 1, 2, 3], -1, 1, 9);
sp("S9", [0, 1, 2, 3], 4, 0, 9);
sp("S10", [0, 1, 2, 3], 5, 0, 9);
sp("S11", [0, 1, 2, 3], 2, 5);
sp("S12", [0, 1, 2, 3], undefined, 1);
sp("S13", [0, 1, 2, 3], 1.7, 1.2);
sp("S14", [0, 1, 2, 3], "1", "2");
sp("S15", [0, 1, 2, 3], NaN, NaN, 5);
sp("S16", [0, 1, 2, 3], 0, 4);
sp("S17", [0, 1, 2, 3], null, null);
sp("S18", [], 0, 0, 1, 2);
sp("S19", [0, 1, 2, 3], -5, 1);

// slice argument forms.
function sl(label:String, ...args):void {
    var v:Vector.<String> = new <String>["a", "b", "c", "d"];
    try { trace(label, "[" + v.slice.apply(v, args) + "]", v.length); } catch (e:Error) { trace(label, e); }
}
sl("SL1"); sl("SL2", 1); sl("SL3", -1); sl("SL4", 1, 3); sl("SL5", 1, -1); sl("SL6", -3, -1); sl("SL7", 3, 1);
sl("SL8", 10); sl("SL9", NaN, NaN); sl("SL10", 0, NaN); sl("SL11", 1.5, 3.9); sl("SL12", "1", "3");
sl("SL13", undefined, undefined); sl("SL14", -100, 2); sl("SL15", 0, 100); sl("SL16", null, 2); sl("SL17", 2, undefined);

// concat: the same class adds its elements, a value of the element type adds itself.
var ci:Vector.<int> = new <int>[1, 2];
var cq:Vector.<Sq> = new <Sq>[new Sq(1)];
attempt("K1", function ():* { return ci.concat() + " " + ci.concat(ci, ci); });
attempt("K2", function ():* { return ci.concat(new <Number>[0.5]); });
attempt("K3", function ():* { return ci.concat([3]); });
attempt("K4", function ():* { return ci.concat(3, 4); });
attempt("K5", function ():* { var x:* = 3.5; return ci.concat(x); });
attempt("K6", function ():* { return cq.concat(new Sub()); });
attempt("K7", function ():* { return cq.concat(new <Sub>[new Sub()]); });
attempt("K8", function ():* { return new <Object>[1].concat(new <Sq>[new Sq(2)]); });
attempt("K9", function ():* { return new <Object>[1].concat(null, "a"); });
attempt("K10", function ():* { var c:Vector.<int> = ci.concat(); c[0] = 99; return ci + " " + c; });
attempt("K11", function ():* { return new <uint>[1].concat(ci); });
attempt("K12", function ():* { var s:Vector.<String> = new <String>["x", null]; return s.concat(s).join("|"); });

// join and toString of every element type.
attempt("J1", function ():* { return ci.join() + " " + ci.join("") + " " + ci.join(null) + " " + ci.join(" - "); });
attempt("J2", function ():* { var z:* = 0; var s:* = new Sep(); return ci.join(z) + " " + ci.join(s); });
attempt("J3", function ():* { var s:Vector.<String> = new <String>["x", null]; return s.join("+") + " " + s.toString() + " " + s.toLocaleString(); });
attempt("J4", function ():* { return new <Number>[1e21, 1.0e-7, -0, Infinity, NaN, 0.1 + 0.2].join(";"); });
attempt("J5", function ():* { return new <uint>[4294967295, 0].toString() + " " + new <Boolean>[true, false].join(); });
attempt("J6", function ():* { return new <Object>[null, undefined, {}, [1, [2, null]]].join("|"); });
attempt("J7", function ():* { return new <Vector.<String>>[new <String>["a", "b"], null, new <String>[]].join("|"); });
attempt("J8", function ():* { return String(new <int>[]) + "|" + new <int>[].join("x") + "|"; });
attempt("J9", function ():* { return "" + new <Sq>[new Sq(1), null, new Sq(2)] + " " + [new <int>[1, 2], new <String>["a"]]; });

// indexOf and lastIndexOf: start forms per element type.
var si:Vector.<int> = new <int>[5, 6, 5, 7];
trace("X1", si.indexOf(5), si.indexOf(5, 1), si.indexOf(5, 2), si.indexOf(5, 3), si.indexOf(5, 4), si.indexOf(5, 100));
trace("X2", si.indexOf(5, -1), si.indexOf(5, -2), si.indexOf(5, -4), si.indexOf(5, -100), si.indexOf(7, -1));
trace("X3", si.lastIndexOf(5), si.lastIndexOf(5, 1), si.lastIndexOf(5, 0), si.lastIndexOf(5, -1), si.lastIndexOf(5, -2), si.lastIndexOf(5, -4), si.lastIndexOf(5, -5), si.lastIndexOf(5, 100));
trace("X4", si.indexOf(5.5), Object(si).indexOf("5"), si.indexOf(5, 1.9), si.indexOf(5, NaN), si.lastIndexOf(5, NaN));
attempt("X5", function ():* { return Object(si).indexOf(); });
var sd:Vector.<Number> = new <Number>[0, NaN, 1.5, -0];
trace("X6", sd.indexOf(NaN), sd.indexOf(-0), sd.lastIndexOf(0), sd.indexOf(1.5), Object(sd).indexOf("1.5"), sd.lastIndexOf(NaN));
var ss:Vector.<String> = new <String>["a", null, "b", "null"];
trace("X7", ss.indexOf("b"), ss.indexOf(null), ss.indexOf("null"), ss.lastIndexOf(null), ss.indexOf(undefined), ss.indexOf("b", -1), ss.indexOf("b", -2));
var q1:Sq = new Sq(1), q2:Sq = new Sq(2);
var so:Vector.<Sq> = new <Sq>[q1, q2, null, q1];
trace("X8", so.indexOf(q1), so.lastIndexOf(q1), so.indexOf(q2), so.indexOf(null), so.indexOf(new Sq(1)), so.indexOf(q1, -1), so.lastIndexOf(q1, -1), so.indexOf(q1, 1), so.lastIndexOf(q1, 2));
var su:Vector.<uint> = new <uint>[4294967295, 1];
trace("X9", su.indexOf(-1), su.indexOf(4294967295), su.lastIndexOf(1, -1));
var sb:Vector.<Object> = new <Object>[1, "1", 1.0, true];
trace("X10", sb.indexOf(1), sb.indexOf("1"), sb.lastIndexOf(1), sb.indexOf(true), sb.indexOf(undefined));

// Callback methods.
var v:Vector.<int> = new <int>[3, 1, 2];
var holder:Object = {k: 10};
attempt("B1", function ():* { return v.map(function (x:int):int { return x * 2; }); });
attempt("B2", function ():* { return v.filter(function (x:int, i:int):Boolean { return i > 0; }); });
attempt("B3", function ():* { return v.every(function (x:int):Boolean { return x > 0; }) + " " + v.some(function ():Boolean { return true; }); });
attempt("B4", function ():* { var out:Array = []; v.forEach(function (x:int, i:int, src:Vector.<int>):void { out.push(x + "@" + i + "/" + src.length); }); return out; });
attempt("B5", function ():* { return v.map(function (x:int, ...rest):int { return x + rest.length; }); });
attempt("B6", function ():* { return v.map(function (x:int, i:int, src:Vector.<int>):int { return x * this.k; }, holder); });
attempt("B7", function ():* { return v.map(function (x:int, i:int, src:*):Number { return x / 2; }) + " " + v.map(function (x:int, i:int, src:*):String { return "a" + x; }); });
attempt("B8", function ():* { return v.filter(function (x:int, i:int, src:*):* { return 1; }).length + " " + v.every(function (x:int, i:int, src:*):* { return 1; }) + " " + v.some(function (x:int, i:int, src:*):* { return "yes"; }); });
attempt("B9", function ():* { return v.every(null) + " " + v.some(null) + " " + v.map(null).length + " " + v.filter(null).length; });
attempt("B10", function ():* { var f:* = 5; return v.every(f); });
attempt("B11", function ():* { var f:* = "fn"; return v.map(f); });
attempt("B12", function ():* { return new <int>[].every(function (x:int, i:int, src:*):Boolean { return false; }) + " " + new <int>[].some(function (x:int, i:int, src:*):Boolean { return true; }); });
attempt("B13", function ():* { return new <String>["a", null].map(function (x:String, i:int, src:*):String { return x + "!"; }).join("|"); });
attempt("B14", function ():* { return new <String>["a", null].filter(function (x:String, i:int, src:*):Boolean { return x == null; }).length; });
attempt("B15", function ():* { var n:int = 0; v.forEach(function (x:int, i:int, src:*):void { n++; if (i == 0) throw new Error("stop"); }); return n; });
attempt("B16", function ():* { return v.map(function (x:int, i:int, src:*):* { return undefined; }) + " " + new <Number>[1, 2].map(function (x:Number, i:int, src:*):* { return null; }) + " " + v.map(function (x:int, i:int, src:*):* { return "7"; }); });
attempt("B17", function ():* { var g:Vector.<int> = new <int>[1, 2, 3]; return g.map(function (x:int, i:int, s:*):int { if (i == 0) s.push(9); return x * 10; }) + " " + g; });
attempt("B18", function ():* { var g:Vector.<int> = new <int>[1, 2, 3]; var n:int = 0; g.forEach(function (x:int, i:int, s:*):void { n++; s.push(x); }); return n + " " + g; });
var traced:Vector.<String> = new <String>["a", null];
traced.forEach(trace);

// sort with compare functions.
function sorted(label:String, src:*, ...args):void {
    try {
        var r:* = src.sort.apply(src, args);
        trace(label, r, r === src, src);
    } catch (e:Error) { trace(label, e, src); }
}
function numeric(a:Number, b:Number):Number { return a - b; }
function rev(a:*, b:*):Number { return a < b ? 1 : a > b ? -1 : 0; }
sorted("T1", new <int>[3, 10, 1, 2], numeric);
sorted("T2", new <int>[3, 10, 1, 2], rev);
sorted("T3", new <int>[30, 10, 20], numeric, Array.RETURNINDEXEDARRAY);
sorted("T4", new <int>[1, 1], numeric, Array.UNIQUESORT);
sorted("T5", new <int>[3, 1]);
sorted("T6", new <int>[3, 1], null);
sorted("T7", new <int>[3, 1, 2], "x");
sorted("T8", new <int>[2, 1], numeric, "x");
sorted("T9", new <int>[], numeric);
sorted("T10", new <String>["b", "a"], function (a:String, b:String):int { return a.localeCompare(b); });
sorted("T11", new <int>[3, 1, 2], function (a:int, b:int):Boolean { return a > b; });
sorted("T12", new <int>[3, 1, 2], function (a:int, b:int):String { return String(a - b); });
sorted("T13", new <uint>[3000000000, 1], function (a:uint, b:uint):Number { return a - b; });
sorted("T14", new <Number>[3, -1, 2], function (a:Number, b:Number):Number { return b - a; }, Array.RETURNINDEXEDARRAY);
sorted("T15", new <String>["b", null, "a"], function (a:String, b:String):int { return a == null ? -1 : b == null ? 1 : a < b ? -1 : 1; });
attempt("T16", function ():* { return new <int>[2, 1].sort(function (a:*, b:*):Number { throw new Error("cmp"); }); });
attempt("T17", function ():* { var r:Vector.<String> = new <String>["b", null, "a"]; return r.reverse().join("|"); });
