package {
public class SortPartitions {}
}
// Orders of equal elements after sort and sortOn on arrays long enough to be partitioned: the
// sort is not stable, so the ids of equal keys show every swap the partitioning made.
function rows():Array {
    var out:Array = [];
    for (var i:int = 0; i < 25; i++) out.push({k: (i * 7) % 5, s: ["b", "B", "a", "A", "c"][i % 5], id: i});
    return out;
}
function ids(a:Array):String {
    var out:Array = [];
    for each (var o:Object in a) out.push(o.id);
    return out.join(",");
}
trace("C1", ids(rows().sort(function (a:Object, b:Object):Number { return a.k - b.k; })));
trace("C2", ids(rows().sort(function (a:Object, b:Object):Number { return 0; })));
trace("C3", ids(rows().sort(function (a:Object, b:Object):Boolean { return a.k > b.k; })));
trace("C4", ids(rows().sort(function (a:Object, b:Object):Number { return a.k < b.k ? -0.5 : 0.25; })));
trace("C5", ids(rows().sort(function (a:Object, b:Object):Number { return b.k - a.k; })));
trace("C6", ids(rows().sort(function (a:Object, b:Object):* { return a.k == b.k ? -0 : a.k - b.k; })));
trace("C7", ids(rows().sort(function (a:Object, b:Object):* { return a.k == b.k ? NaN : String(a.k - b.k); })));
trace("O1", ids(rows().sortOn("k", Array.NUMERIC)));
trace("O2", ids(rows().sortOn("k")));
trace("O3", ids(rows().sortOn("k", Array.NUMERIC | Array.DESCENDING)));
trace("O4", ids(rows().sortOn("s")));
trace("O5", ids(rows().sortOn("s", Array.CASEINSENSITIVE)));
trace("O6", ids(rows().sortOn(["s", "k"], [Array.CASEINSENSITIVE, Array.NUMERIC | Array.DESCENDING])));
trace("O7", ids(rows().sortOn(["k", "s"], [Array.NUMERIC, Array.DESCENDING])));
trace("O8", rows().sortOn("s", Array.CASEINSENSITIVE | Array.RETURNINDEXEDARRAY).join(","));
var keys:Array = [];
var words:Array = [];
for (var i:int = 0; i < 25; i++) {
    keys.push((i * 7) % 5);
    words.push(["b", "B", "a", "A", "c"][i % 5]);
}
trace("N1", keys.sort(Array.NUMERIC | Array.RETURNINDEXEDARRAY).join(","));
trace("N2", keys.sort(Array.NUMERIC | Array.DESCENDING | Array.RETURNINDEXEDARRAY).join(","));
trace("N3", keys.sort(Array.RETURNINDEXEDARRAY).join(","));
trace("S1", words.sort(Array.CASEINSENSITIVE | Array.RETURNINDEXEDARRAY).join(","));
trace("S2", words.sort(Array.CASEINSENSITIVE | Array.DESCENDING | Array.RETURNINDEXEDARRAY).join(","));
trace("S3", words.sort(Array.RETURNINDEXEDARRAY).join(","));
var tagged:Vector.<Object> = Vector.<Object>(rows());
tagged.sort(function (a:Object, b:Object):Number { return a.k - b.k; });
var vectorIds:Array = [];
for each (var o:Object in tagged) vectorIds.push(o.id);
trace("V1", vectorIds.join(","));
