package {
public class ArraySort {}
}

var nums:Array = [10, 9, 1];
trace(nums.sort().join(), nums.sort(Array.NUMERIC).join(), nums.sort(Array.NUMERIC | Array.DESCENDING).join());
trace(["b", "a", "C"].sort(), ["b", "a", "C"].sort(Array.CASEINSENSITIVE), ["b", "a", "C"].sort(Array.DESCENDING));

var dup:Array = [3, 1, 3];
var refused:* = dup.sort(Array.UNIQUESORT);
trace(refused is Array, dup);
var uniq:Array = [3, 1, 2];
trace(uniq.sort(Array.UNIQUESORT | Array.NUMERIC) == uniq, uniq);

var prices:Array = [30, 10, 20];
trace(prices.sort(Array.NUMERIC | Array.RETURNINDEXEDARRAY), prices);

trace([5, 1, 4, 2].sort(function (a:*, b:*):Number { return a - b; }));
trace([5, 1, 4, 2].sort(function (a:*, b:*):Number { return b - a; }));
trace([2, 2, 1].sort(function (a:*, b:*):Number { return a - b; }, Array.UNIQUESORT));

// A named function, a class's static method and an instance's method order as any function does.
function byLength(a:String, b:String):Number { return a.length - b.length; }
var counted:Counter = new Counter();
var words:Array = ["ccc", "a", "bb"];
trace(words.sort(byLength).join(), words.sort(Counter.reversed).join(), words.sort(counted.byLast, Array.RETURNINDEXEDARRAY),
      counted.calls > 0);

var sparse:Array = [];
sparse[0] = 3;
sparse[1] = 1;
sparse[4] = 2;
sparse.sort();
trace(sparse.length, sparse, 3 in sparse);
trace([undefined, "a"].sort().join("|"), [0.5, -1, 1e3, 25].sort(), [0.5, -1, 1e3, 25].sort(Array.NUMERIC));

var many:Array = [12, 5, 8, 1, 11, 3, 9, 7, 2, 10, 6, 4, 0, -3, 15];
trace(many.sort(Array.NUMERIC));
trace(many.sort(Array.NUMERIC | Array.DESCENDING));

var people:Array = [{n: 2, s: "x"}, {n: 1, s: "y"}, {n: 10, s: "z"}];
function names(list:Array):String {
    var out:Array = [];
    for (var i:int = 0; i < list.length; i++) out.push(list[i].s);
    return out.join(",");
}
people.sortOn("n");
trace(names(people));
people.sortOn("n", Array.NUMERIC);
trace(names(people));
people.sortOn(["n"], [Array.NUMERIC | Array.DESCENDING]);
trace(names(people));
var byIndex:Array = people.sortOn("s", Array.RETURNINDEXEDARRAY);
trace(byIndex, names(people));
trace(Array.CASEINSENSITIVE, Array.DESCENDING, Array.UNIQUESORT, Array.RETURNINDEXEDARRAY, Array.NUMERIC);

class Counter {
    public var calls:int = 0;
    public static function reversed(a:String, b:String):Number { return a < b ? 1 : a > b ? -1 : 0; }
    public function byLast(a:String, b:String):Number {
        calls++;
        return a.charCodeAt(a.length - 1) - b.charCodeAt(b.length - 1);
    }
}
