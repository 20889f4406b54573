package {
public class SortFlagAudit {}
}

// Every option flag of sort and sortOn alone and combined, on rows whose result does not depend on
// how equal elements end up.
function show(v:*):String { return v === null ? "null" : v is Array ? "[" + v.join(",") + "]" : String(v); }
var letters:Array = ["b", "a", "C"];
var flagRows:Array = [
    0, Array.CASEINSENSITIVE, Array.DESCENDING, Array.CASEINSENSITIVE | Array.DESCENDING,
    Array.RETURNINDEXEDARRAY, Array.CASEINSENSITIVE | Array.RETURNINDEXEDARRAY,
    Array.DESCENDING | Array.RETURNINDEXEDARRAY, Array.UNIQUESORT, Array.UNIQUESORT | Array.CASEINSENSITIVE
];
for each (var flags:int in flagRows) {
    var copy:Array = letters.concat();
    var result:* = copy.sort(flags);
    trace("letters", flags, show(result), show(copy), result === copy);
}
var numbers:Array = [10, 9, 1, -2, 0.5];
var numberRows:Array = [
    0, Array.NUMERIC, Array.NUMERIC | Array.DESCENDING, Array.NUMERIC | Array.RETURNINDEXEDARRAY,
    Array.NUMERIC | Array.DESCENDING | Array.RETURNINDEXEDARRAY, Array.NUMERIC | Array.UNIQUESORT,
    Array.DESCENDING
];
for each (flags in numberRows) {
    copy = numbers.concat();
    result = copy.sort(flags);
    trace("numbers", flags, show(result), show(copy));
}
// Numeric order converts texts; duplicates by value refuse a unique sort.
trace(show(["10", "9", "1"].sort(Array.NUMERIC)), show([1, "1", 2].sort(Array.NUMERIC | Array.UNIQUESORT)));
trace(show(["a", "A"].sort(Array.UNIQUESORT)), show([3, 1, 3].sort(Array.UNIQUESORT)));

// A compare function's result counts only by its sign, whatever its type.
function tenth(a:*, b:*):Number { return (a - b) / 1000; }
function asText(a:*, b:*):String { return String(b - a); }
function huge(a:*, b:*):Number { return a < b ? -Infinity : Infinity; }
trace(show([3, 1, 2, 5, 4].sort(tenth)), show([3, 1, 2, 5, 4].sort(asText)), show([3, 1, 2, 5, 4].sort(huge)));
trace(show([3, 1, 2].sort(tenth, Array.RETURNINDEXEDARRAY)), show([3, 1, 2].sort(tenth, Array.DESCENDING)));

// Holes end up after the elements; the length stays.
var holes:Array = [];
holes[0] = 3;
holes[4] = 1;
holes[2] = 2;
trace(show(holes.sort()), holes.length, 1 in holes, 3 in holes);
holes = [];
holes[5] = "x";
holes[1] = "a";
trace(show(holes.sort(Array.DESCENDING)), holes.length, show(holes.sort(function(a:String, b:String):int { return a < b ? -1 : 1; })));

// sortOn: one field, several fields, one option for all and an option per field.
function names(list:Array, fields:* = null):String {
    var out:Array = [];
    for each (var o:Object in list) out.push(fields == "g" ? o.g : fields == "n" ? o.n : fields == "k" ? o.k : o.g + o.n);
    return out.join(" ");
}
var people:Array = [{g: 1, n: "b"}, {g: 10, n: "a"}, {g: 2, n: "C"}, {g: 10, n: "d"}];
var onRows:Array = [
    ["n", null], ["n", Array.CASEINSENSITIVE], ["n", Array.DESCENDING],
    ["g", 0], ["g", Array.NUMERIC], ["g", Array.NUMERIC | Array.DESCENDING],
    [["g", "n"], null], [["g", "n"], Array.CASEINSENSITIVE], [["g", "n"], Array.DESCENDING],
    [["g", "n"], [Array.NUMERIC | Array.DESCENDING, 0]], [["g", "n"], [Array.NUMERIC, Array.DESCENDING]],
    [["g", "n"], [Array.NUMERIC, Array.CASEINSENSITIVE | Array.DESCENDING]],
    [["n", "g"], [Array.CASEINSENSITIVE, Array.NUMERIC]]
];
for each (var row:Array in onRows) {
    copy = people.concat();
    result = row[1] === null ? copy.sortOn(row[0]) : copy.sortOn(row[0], row[1]);
    trace("on", row[0], row[1], names(result, row[0]), result === copy);
}
copy = people.concat();
trace("indexed", show(copy.sortOn("n", Array.RETURNINDEXEDARRAY)), show(copy.sortOn(["g", "n"], [Array.NUMERIC | Array.RETURNINDEXEDARRAY, 0])), names(copy));
trace("unique", show(copy.sortOn("g", Array.UNIQUESORT | Array.NUMERIC)), names(copy), names(copy.sortOn(["g", "n"], [Array.UNIQUESORT | Array.NUMERIC, 0])));

// Fields some elements lack compare equal; a numeric field read from texts converts.
var partial:Array = [{k: "3"}, {k: "20"}, {k: "100"}];
trace(names(partial.sortOn("k", Array.NUMERIC), "k"), names(partial.sortOn("k"), "k"), names(partial.sortOn("k", Array.NUMERIC | Array.DESCENDING), "k"));
var ks:Array = [];
for each (var one:Object in partial.sortOn("k", Array.NUMERIC)) ks.push(one.k);
trace(ks, show(partial.sortOn("k", Array.NUMERIC | Array.RETURNINDEXEDARRAY)), show([].sortOn("x")), show([{x: 1}].sortOn("x", Array.UNIQUESORT)));
trace(show([0.1, 0.01, 1e-7].sort()), show([-1, -10, 2].sort(Array.NUMERIC)));
trace(show([true, false, null, 3].sort()), show(["10", 9, "8"].sort(Array.NUMERIC | Array.RETURNINDEXEDARRAY)));
