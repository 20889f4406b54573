package {
public class SortOptionSweep {}
}

// Array sort and sortOn with option combinations, compare functions whose results are no plain
// -1/0/1, undefined, null, holes and mixed types; Vector search, splice, concat, join and sort,
// the fixed-length errors, and vectors of vectors.
function attempt(label:String, f:Function):void {
    try { trace(label, f()); } catch (e:Error) { trace(label, e); }
}
var A:* = Array;
attempt("S1", function ():* { return ["b", "B", "a", "A", "c"].sort(Array.CASEINSENSITIVE | Array.DESCENDING); });
attempt("S2", function ():* { var a:Array = ["b", "B", "a"]; return a.sort(Array.CASEINSENSITIVE | Array.UNIQUESORT); });
attempt("S3", function ():* { var a:Array = ["b", "c", "a"]; return a.sort(Array.UNIQUESORT | Array.RETURNINDEXEDARRAY) + " " + a; });
attempt("S4", function ():* { var a:Array = [1, "1"]; return a.sort(Array.UNIQUESORT) + " " + a; });
attempt("S5", function ():* { var a:Array = [1, "1"]; return a.sort(Array.UNIQUESORT | Array.NUMERIC); });
attempt("S6", function ():* { var a:Array = [3, 1, 2]; return a.sort(Array.NUMERIC | Array.DESCENDING | Array.RETURNINDEXEDARRAY) + " " + a; });
attempt("S7", function ():* { return [3, 1, 2].sort(function (a:*, b:*):Number { return (a - b) * 0.1; }); });
attempt("S8", function ():* { return [3, 1, 2].sort(function (a:*, b:*):* { return a > b; }); });
attempt("S9", function ():* { return [3, 1, 2].sort(function (a:*, b:*):* { return NaN; }).length; });
attempt("S10", function ():* { return [3, 1, 2].sort(function (a:*, b:*):* { return String(a - b); }); });
attempt("S11", function ():* { return [3, 1, 2].sort(function (a:*, b:*):Number { return b - a; }, Array.DESCENDING); });
attempt("S12", function ():* { return [3, 1, 2].sort(function (a:*, b:*):Number { return a - b; }, Array.RETURNINDEXEDARRAY); });
attempt("S13", function ():* { var a:Array = [2, undefined, 1, null, "a"]; a[7] = 0; a.sort(); return a.length + " " + a.join("|"); });
attempt("S14", function ():* { var a:Array = [2, undefined, 1, null, "a"]; a[7] = 0; a.sort(Array.NUMERIC); return a.length + " " + a.join("|"); });
attempt("S15", function ():* { var a:Array = [2, undefined, 1, null]; a[6] = 0; return a.sort(Array.RETURNINDEXEDARRAY).join("|"); });
attempt("S16", function ():* { var a:Array = [2, undefined, 1]; a[5] = 0; a.sort(Array.DESCENDING); return a.length + " " + a.join("|"); });
attempt("S17", function ():* { return [true, false, 10, "9", null, "null", "true"].sort().join("|"); });
attempt("S18", function ():* { return [-1, -2, 0, -0, 1].sort().join("|"); });
attempt("S19", function ():* { return [{}, [1], "[object Object]", "Z"].sort().join("|"); });
attempt("S20", function ():* { return ["a", "A", "b", "B", "á", "_", "1"].sort().join(""); });
attempt("S21", function ():* { return ["a", "A", "b", "B", "_", "1", "["].sort(Array.CASEINSENSITIVE).join(""); });
attempt("S22", function ():* { return [3, 1, 2].sort(0); });
attempt("S23", function ():* { return [3, 10, 2].sort("2"); });
attempt("S24", function ():* { return [3, 10, 2].sort(null); });
attempt("S25", function ():* { return [3, 10, 2].sort(undefined, Array.NUMERIC); });
attempt("S26", function ():* { var a:Array = []; return a.sort(Array.RETURNINDEXEDARRAY).length + " " + a.sort(Array.UNIQUESORT).length; });
attempt("S27", function ():* { var a:Array = [5]; return a.sort(Array.UNIQUESORT | Array.RETURNINDEXEDARRAY); });
attempt("S28", function ():* { var a:Array = [2, 2]; return a.sort(Array.UNIQUESORT | Array.RETURNINDEXEDARRAY); });
attempt("S29", function ():* { return [1.5, 1.25, -1e-7, 1e21, 2e-7].sort().join("|"); });
attempt("S30", function ():* { var a:Array = [3, 1, 2]; return (a.sort() === a) + " " + (a.sort(Array.NUMERIC) === a); });

function show(list:Array):String {
    var out:Array = [];
    for each (var o:Object in list) out.push(o.a + "/" + o.b);
    return out.join(" ");
}
var recs:Array = [{a: "x", b: 3}, {a: "X", b: 10}, {a: "y", b: 1}, {a: "x", b: 2}, {a: 2, b: 20}, {a: 10, b: 5}];
attempt("O1", function ():* { return show(recs.concat().sortOn("a")); });
attempt("O2", function ():* { return show(recs.concat().sortOn("a", Array.CASEINSENSITIVE)); });
attempt("O3", function ():* { return show(recs.concat().sortOn(["a", "b"])); });
attempt("O4", function ():* { return show(recs.concat().sortOn(["a", "b"], [Array.CASEINSENSITIVE, Array.NUMERIC | Array.DESCENDING])); });
attempt("O5", function ():* { return show(recs.concat().sortOn(["a", "b"], Array.DESCENDING)); });
attempt("O6", function ():* { return recs.concat().sortOn("b", Array.NUMERIC | Array.RETURNINDEXEDARRAY); });
attempt("O7", function ():* { var r:Array = recs.concat(); var res:* = r.sortOn("a", Array.UNIQUESORT); return res + " " + show(r); });
attempt("O8", function ():* { var r:Array = recs.concat(); return show(r.sortOn(["a", "b"], Array.UNIQUESORT)); });
attempt("O9", function ():* { return show(recs.concat().sortOn("missing")); });
attempt("O10", function ():* { return show(recs.concat().sortOn(["a", "b"], [Array.NUMERIC])); });
attempt("O11", function ():* { return show(recs.concat().sortOn("b", Array.NUMERIC)); });
attempt("O12", function ():* { return show(recs.concat().sortOn("b")); });
attempt("O13", function ():* { var r:Array = [{a: 1}, null, {a: 0}]; return r.sortOn("a").length; });
attempt("O14", function ():* { var r:Array = [[3, 1], [1, 2], [2, 0]]; return r.sortOn("1").join("|"); });
attempt("O15", function ():* { var r:Array = ["ccc", "a", "bb"]; return r.sortOn("length", Array.NUMERIC).join("|"); });
attempt("O16", function ():* { var r:Array = [{a: 2}, {a: 1}]; return (r.sortOn("a") === r) + " " + show(r); });
attempt("O17", function ():* { var r:Array = [{a: 2, b: 1}, {a: 1, b: 1}]; return show(r.sortOn(["b", "a"], [0, Array.NUMERIC, 7])); });

var v:Vector.<int> = new <int>[5, 3, 9, 3, 1];
attempt("V1", function ():* { return v.indexOf(3) + " " + v.lastIndexOf(3) + " " + v.indexOf(3, 2) + " " + v.lastIndexOf(3, 2) + " " + v.indexOf(3, -2) + " " + v.lastIndexOf(3, -3); });
attempt("V2", function ():* { return v.indexOf(7) + " " + Object(v).indexOf("3") + " " + v.indexOf(3, 100) + " " + v.lastIndexOf(5, -100); });
attempt("V3", function ():* { var w:Vector.<int> = v.concat(); return w.splice(1, 2) + " " + w; });
attempt("V4", function ():* { var w:Vector.<int> = v.concat(); return w.splice(-2, 1, 7, 8) + " " + w; });
attempt("V5", function ():* { var w:Vector.<int> = v.concat(); return w.splice(1) + " " + w; });
attempt("V6", function ():* { var w:Vector.<int> = v.concat(); w.fixed = true; return w.splice(1, 1); });
attempt("V8", function ():* { var w:Vector.<int> = v.concat(); w.fixed = true; return w.push(1); });
attempt("V9", function ():* { var w:Vector.<int> = v.concat(); w.fixed = true; w.length = 2; return w.length; });
attempt("V10", function ():* { var w:Vector.<int> = v.concat(); w.fixed = true; return w.pop(); });
attempt("V11", function ():* { var w:Vector.<int> = v.concat(); w.fixed = true; return w.shift(); });
attempt("V13", function ():* { var w:Vector.<int> = v.concat(); return w[5]; });
attempt("V14", function ():* { var w:Vector.<int> = v.concat(); w[6] = 1; return w.length; });
attempt("V15", function ():* { var w:Vector.<int> = v.concat(); w[5] = 1; return w.length; });
attempt("V16", function ():* { var w:Vector.<int> = v.concat(); w.fixed = true; w[5] = 1; return w.length; });
attempt("V17", function ():* { var w:Vector.<int> = v.concat(); return w[-1]; });
attempt("V18", function ():* { var w:Vector.<int> = v.concat(); return w[1.5]; });
attempt("V19", function ():* { var w:Vector.<int> = new Vector.<int>(2, true); return w + " " + w.fixed; });
attempt("V20", function ():* { return v.join() + " " + v.join("") + " " + v.join(null) + " " + v.toString() + " " + String(new <String>[null, "a"]) + " " + new <Object>[undefined, null]; });
attempt("V21", function ():* { return v.concat(new <int>[1], new <int>[2]) + " " + v.concat().fixed; });
attempt("V22", function ():* { return v.concat([1]); });
attempt("V23", function ():* { return v.concat(new <uint>[1]); });
attempt("V24", function ():* { return v.concat().sort(Array.NUMERIC | Array.DESCENDING) + " " + v.concat().sort(0) + " " + v.concat().sort(Array.UNIQUESORT); });
attempt("V25", function ():* { return v.concat().sort(Array.RETURNINDEXEDARRAY); });
attempt("V26", function ():* { return v.concat().sort(function (a:int, b:int):Number { return b - a; }); });
attempt("V27", function ():* { return v.concat().sort(); });
attempt("V28", function ():* { return new <String>["b", "A", "a"].sort(Array.CASEINSENSITIVE) + " " + new <String>["b", "A", "a"].sort(0); });
attempt("V29", function ():* { var vv:Vector.<Vector.<int>> = new <Vector.<int>>[new <int>[1, 2], new <int>[3]]; vv.push(new <int>[]); return vv + " " + vv.length + " " + vv[0][1] + " " + getQualifiedClassName(vv); });
attempt("V30", function ():* { var vv:Vector.<Vector.<int>> = new Vector.<Vector.<int>>(); vv.push([1]); return vv; });
attempt("V31", function ():* { var vv:Vector.<Vector.<int>> = new Vector.<Vector.<int>>(); vv.push(new <uint>[1]); return vv; });
attempt("V32", function ():* { var vv:Vector.<Vector.<int>> = new Vector.<Vector.<int>>(2); return vv[0] + " " + vv.join("|"); });
attempt("V33", function ():* { var w:Vector.<int> = v.concat(); w.length = 7; return w; });
attempt("V34", function ():* { return new <Number>[1.5, NaN, -0].indexOf(NaN) + " " + new <Number>[0].indexOf(-0); });
attempt("V35", function ():* { return new <int>[1, 2, 3].splice(1, 1, "9") + " " + new <String>["a"].concat(new <String>["b"]).join("+"); });
attempt("V36", function ():* { var w:Vector.<int> = new Vector.<int>(); w.length = -1; return w.length; });
attempt("V37", function ():* { return new Vector.<int>(-1).length; });
import flash.utils.getQualifiedClassName;
