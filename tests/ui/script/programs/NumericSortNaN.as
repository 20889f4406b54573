package {
public class NumericSortNaN {}
}

// Numeric sorts put NaN keys (NaN itself and every value that is not a number) after all numbers,
// or before them when descending, and keep the numbers in order among themselves. Elements are
// shown by their keys, as the order of equal keys is the sort's own.
function keys(a:*):String {
    if (a == null) return String(a);
    var out:Array = [];
    for (var i:int = 0; i < a.length; i++) out.push(Number(a[i]));
    return out.join(",");
}
function keysAt(a:Array, indexes:Array):String {
    var out:Array = [];
    for each (var i:uint in indexes) out.push(Number(a[i]));
    return out.join(",");
}
var rows:Array = [
    [10, 9, 1, 100, -5, 2.5, NaN, Infinity, -Infinity, 0.5, 3, 7, 8],
    [NaN, 3, NaN, 1, 2],
    ["b", "10", "9", "a", "1", "B", "-2", "c", "x", "0x10", "d", "e"],
    [3, "2", undefined, null, "a", true, 1, false, NaN, {}, [7], 5]
];
for each (var a:Array in rows) {
    trace(keys(a.concat().sort(Array.NUMERIC)));
    trace(keys(a.concat().sort(Array.NUMERIC | Array.DESCENDING)));
    trace(keysAt(a, a.sort(Array.NUMERIC | Array.RETURNINDEXEDARRAY)));
}
// sortOn orders a numeric field the same way, and goes on to the next field when both are NaN.
var recs:Array = [{k: NaN, n: 2}, {k: 5, n: 1}, {k: "x", n: 1}, {k: -1, n: 3}, {k: 12, n: 0}, {k: Infinity, n: 4},
                  {k: -Infinity, n: 5}, {k: 2, n: 9}, {k: NaN, n: 0}, {k: 7, n: 7}, {k: 0, n: 8}];
function fields(a:Array):String {
    var out:Array = [];
    for each (var o:Object in a) out.push(o.k + ":" + o.n);
    return out.join(" ");
}
trace(fields(recs.concat().sortOn(["k", "n"], [Array.NUMERIC, Array.NUMERIC])));
trace(fields(recs.concat().sortOn(["k", "n"], [Array.NUMERIC | Array.DESCENDING, Array.NUMERIC])));
// Vectors sorted by options order their elements' numbers alike.
var texts:Vector.<String> = Vector.<String>(["b", "10", "9", "a", "1", "B", "-2", "c", "x", "d", "e"]);
trace(keys(texts.concat().sort(Array.NUMERIC)));
trace(keys(texts.concat().sort(Array.NUMERIC | Array.DESCENDING)));
var numbers:Vector.<Number> = Vector.<Number>([10, NaN, 9, 1, 100, -5, NaN, 2.5, 3, 4, 6, 7]);
trace(numbers.concat().sort(Array.NUMERIC));
trace(numbers.concat().sort(Array.NUMERIC | Array.DESCENDING));
