package {
public class ArrayOptions {}
}

// Array construction from every argument form, the length setter with unusual values, text forms
// of nested arrays holding null and undefined, non-index properties, and sort and sortOn option
// combinations with their results.

function attempt(label:String, f:Function):void {
    try { trace(label, f()); } catch (e:Error) { trace(label, e); }
}

var A:* = Array;
attempt("A1", function ():* { var a:Array = new Array(3); return a.length + " " + a + " " + (0 in a); });
attempt("A2", function ():* { return Array(3).length + " " + A(3).length; });
attempt("A3", function ():* { var a:Array = new Array("3"); return a.length + " " + a[0] + " " + typeof a[0]; });
attempt("A4", function ():* { return new A(-1).length; });
attempt("A5", function ():* { return new A(1.5).length; });
attempt("A6", function ():* { return A(-1).length; });
attempt("A7", function ():* { return new A(NaN).length; });
attempt("A8", function ():* { return new A(0).length + " " + new A().length + " " + new A(3.0).length; });
attempt("A9", function ():* { return new A(true).length + " " + new A(null).length + " " + new A(undefined).length; });
attempt("A10", function ():* { return new A(1, 2).length + " " + new A([1, 2]).length + " " + new A("a", "b"); });
attempt("A11", function ():* { var u:uint = 2; var i:int = 2; return new A(u).length + " " + new A(i).length; });
attempt("A12", function ():* { return new A(Infinity).length + " " + new A(4294967296).length; });

// The length setter converts by ToUInt32 and never raises.
attempt("L1", function ():* { var a:Array = [1, 2, 3]; a.length = 1.5; return a.length + " " + a; });
attempt("L2", function ():* { var a:Array = [1, 2, 3]; a.length = -1; return a.length; });
attempt("L3", function ():* { var a:Array = [1, 2, 3]; a.length = 4294967295; return a.length + " " + a[2]; });
attempt("L4", function ():* { var a:Array = [1, 2, 3]; a.length = 4294967296; return a.length; });
attempt("L5", function ():* { var a:Array = [1, 2, 3]; a.length = NaN; return a.length; });
attempt("L6", function ():* { var a:Array = [1, 2, 3]; Object(a).length = "2"; return a.length + " " + a; });
attempt("L7", function ():* { var a:Array = [1, 2, 3]; a.length = 0; return a.length + "[" + a + "]"; });
attempt("L8", function ():* { var a:Array = [1, 2, 3]; a[4294967294] = 9; return a.length; });

// Text forms of nested arrays.
attempt("J1", function ():* { return [1, [2, [3, null], undefined], null].toString(); });
attempt("J2", function ():* { return [1, [2, [3, null], undefined], null].join("-"); });
attempt("J3", function ():* { return [[], [[]], [null]].toString() + "|" + [[], [[]], [null]].length; });
attempt("J4", function ():* { return String([undefined]) + "|" + String([null, null]) + "|" + [, ].join("x"); });
attempt("J5", function ():* { return [1, 2].join(null) + " " + [1, 2].join(""); });
attempt("J6", function ():* { return [1.5, -0, NaN, 1e21, true, "s", {}].join(); });
attempt("J7", function ():* { var a:Array = [1, 2]; a.foo = "bar"; return a + " " + a.length + " " + a.foo; });
attempt("J8", function ():* { return [new <int>[1, 2], [3]].join(";"); });

// Non-index properties are listed by for-in but are no elements.
var np:Array = [10, 20];
np.name = "x";
np["3x"] = 1;
var ks:Array = [];
for (var k:String in np) ks.push(k);
ks.sort();
trace("N1", ks, np.length, np.hasOwnProperty("name"), "name" in np, delete np.name, np.name);
var vs:Array = [];
for each (var v:* in np) vs.push(v);
vs.sort();
trace("N2", vs);

// sort option combinations.
function sortTrace(label:String, a:Array, ...args):void {
    try {
        var r:* = a.sort.apply(a, args);
        trace(label, r, r === a, a);
    } catch (e:Error) { trace(label, e); }
}
sortTrace("S1", [3, 1, 3], Array.UNIQUESORT);
sortTrace("S2", [3, 1, 3], Array.UNIQUESORT | Array.NUMERIC);
sortTrace("S3", ["b", "B", "a"], Array.UNIQUESORT | Array.CASEINSENSITIVE);
sortTrace("S4", ["b", "B", "a"], Array.UNIQUESORT);
sortTrace("S5", [30, 10, 20], Array.RETURNINDEXEDARRAY);
sortTrace("S6", [30, 10, 20], Array.RETURNINDEXEDARRAY | Array.NUMERIC | Array.DESCENDING);
sortTrace("S7", [3, 1, 3], Array.RETURNINDEXEDARRAY | Array.UNIQUESORT);
sortTrace("S8", ["B", "a", "C"], Array.CASEINSENSITIVE | Array.DESCENDING);
sortTrace("S9", [10, 2, 1], Array.DESCENDING);
sortTrace("S10", ["10", "9", 8], Array.NUMERIC);
sortTrace("S11", [3, 2, 1], function (a:*, b:*):Number { return a - b; }, Array.DESCENDING);
sortTrace("S12", [3, 2, 1], function (a:*, b:*):Number { return a - b; }, Array.RETURNINDEXEDARRAY);
sortTrace("S13", [3, 2, 1], null);
sortTrace("S14", [3, 20, 1], undefined, Array.NUMERIC);
sortTrace("S15", [3, 20, 1], "16");
sortTrace("S16", [], Array.UNIQUESORT);
sortTrace("S17", [5], Array.RETURNINDEXEDARRAY);
sortTrace("S18", [1, 1], Array.UNIQUESORT | Array.RETURNINDEXEDARRAY | Array.NUMERIC);
sortTrace("S19", [10, 9, 1, 100], Array.NUMERIC | Array.RETURNINDEXEDARRAY | Array.DESCENDING);
sortTrace("S20", [-1, -10, 2]);
sortTrace("S21", [-1, -10, 2], Array.NUMERIC);
sortTrace("S22", [true, false, "a"]);
sortTrace("S23", [1.5, 1.25, "1.3"], Array.NUMERIC);
attempt("S24", function ():* { var a:Array = [2, 1]; var r:Array = a.sort(Array.RETURNINDEXEDARRAY); r.push(9); return a + " " + r; });
attempt("S25", function ():* { var a:Array = [3, 2, 1]; a[5] = 0; var r:Array = a.sort(Array.RETURNINDEXEDARRAY); return r + " " + r.length + " " + a.length; });

// sortOn with several fields and per-field options.
function rows():Array {
    return [{n: "b", a: 2, s: "x"}, {n: "A", a: 10, s: "y"}, {n: "a", a: 2, s: "z"}, {n: "c", a: 1, s: "w"}];
}
function show(list:*):String {
    if (!(list is Array)) return String(list);
    var out:Array = [];
    for each (var r:* in list) out.push(r is Number ? r : r.n + r.a);
    return out.join(",");
}
attempt("O1", function ():* { return show(rows().sortOn("n")); });
attempt("O2", function ():* { return show(rows().sortOn("a")); });
attempt("O3", function ():* { return show(rows().sortOn("a", Array.NUMERIC)); });
attempt("O4", function ():* { return show(rows().sortOn(["a", "n"], [Array.NUMERIC, Array.DESCENDING])); });
attempt("O5", function ():* { return show(rows().sortOn(["a", "n"], [Array.NUMERIC | Array.DESCENDING, 0])); });
attempt("O6", function ():* { return show(rows().sortOn(["a", "s"], [Array.NUMERIC])); });
attempt("O7", function ():* { return show(rows().sortOn("a", Array.NUMERIC | Array.RETURNINDEXEDARRAY)); });
attempt("O8", function ():* { var r:Array = rows(); var x:* = r.sortOn("a", Array.NUMERIC | Array.UNIQUESORT); return show(x) + " " + show(r); });
attempt("O9", function ():* { var r:Array = rows(); var x:* = r.sortOn(["a", "n"], [Array.NUMERIC | Array.UNIQUESORT, 0]); return show(x) + " " + (x == r); });
attempt("O10", function ():* { return show(rows().sortOn("missing")); });
attempt("O11", function ():* { return show(rows().sortOn(["n"], [Array.DESCENDING])); });
attempt("O12", function ():* { var r:Array = rows(); var x:* = r.sortOn("n", Array.RETURNINDEXEDARRAY | Array.DESCENDING); return show(x) + " " + show(r); });
attempt("O13", function ():* { var r:Array = [{v: 3}, {v: null}, {v: 1}]; r.sortOn("v", Array.NUMERIC); return r[0].v + "," + r[1].v + "," + r[2].v; });
attempt("O14", function ():* { return show(rows().sortOn(["s"], Array.DESCENDING)); });
attempt("O15", function ():* { var r:Array = [{n: "B1", a: 0}, {n: "a1", a: 0}]; return show(r.sortOn("n", Array.CASEINSENSITIVE | Array.DESCENDING)); });
attempt("O16", function ():* { var r:Array = [{a: "10"}, {a: "9"}, {a: "100"}]; r.sortOn("a", Array.NUMERIC); var t:String = r[0].a + "," + r[1].a + "," + r[2].a; r.sortOn("a"); return t + " " + r[0].a + "," + r[1].a + "," + r[2].a; });
attempt("O17", function ():* { var r:Array = rows(); return (r.sortOn("a", Array.NUMERIC) === r) + " " + [].sortOn("a").length; });
