package {
public class ArrayCallbackHoles {}
}

function show(v:*):String { return v === undefined ? "u" : String(v); }
function list(a:Array):String {
    var out:Array = [];
    for (var i:int = 0; i < a.length; i++) out.push(show(a[i]));
    return "[" + out.join(",") + "](" + a.length + ")";
}

// Every index below the length is visited; a hole is passed as undefined.
var h:Array = [];
h[1] = "b";
h[4] = "e";
var log:Array = [];
h.forEach(function (x:*, i:int, arr:Array):void { log.push(i + "=" + show(x)); });
trace("forEach", log.join(" "));
trace("map", list(h.map(function (x:*, i:int, arr:Array):* { return show(x) + i; })));
trace("filter holes", list(h.filter(function (x:*, i:int, arr:Array):Boolean { return x === undefined; })));
trace("filter elements", list(h.filter(function (x:*, i:int, arr:Array):Boolean { return x !== undefined; })));
var calls:int = 0;
trace("every", h.every(function (x:*, i:int, arr:Array):Boolean { calls++; return true; }), calls);
calls = 0;
trace("every stops at a hole", h.every(function (x:*, i:int, arr:Array):Boolean { calls++; return x !== undefined; }), calls);
calls = 0;
trace("some", h.some(function (x:*, i:int, arr:Array):Boolean { calls++; return false; }), calls);
calls = 0;
trace("some finds a hole", h.some(function (x:*, i:int, arr:Array):Boolean { calls++; return x === undefined && i > 0; }), calls);

// An array made with a length holds only holes.
var three:Array = new Array(3);
calls = 0;
three.forEach(function (x:*, i:int, arr:Array):void { calls++; });
trace("new Array(3) forEach", calls);
trace("new Array(3) map", list(three.map(function (x:*, i:int, arr:Array):* { return i * 2; })));
trace("new Array(3) filter", list(three.filter(function (x:*, i:int, arr:Array):Boolean { return true; })));
trace("new Array(3) every some",
      three.every(function (x:*, i:int, arr:Array):Boolean { return x === undefined; }),
      three.some(function (x:*, i:int, arr:Array):Boolean { return x !== undefined; }));

// The length is read again before each step.
var grow:Array = [1, 2];
log = [];
grow.forEach(function (x:*, i:int, arr:Array):void {
    log.push(i + "=" + show(x));
    if (arr.length < 5) arr.push(arr.length + 1);
});
trace("pushed during the loop", log.join(" "), grow.length);
var longer:Array = [1];
log = [];
longer.forEach(function (x:*, i:int, arr:Array):void {
    log.push(i + "=" + show(x));
    if (i == 0) arr.length = 3;
});
trace("length raised", log.join(" "));
var shrink:Array = [1, 2, 3, 4, 5];
trace("length lowered",
      list(shrink.map(function (x:*, i:int, arr:Array):* { if (i == 1) arr.length = 3; return x * 10; })),
      shrink.length);

// Elements are read afresh: deleted ones read undefined, added ones their value.
var changed:Array = [1, 2, 3, 4];
log = [];
changed.forEach(function (x:*, i:int, arr:Array):void {
    log.push(i + "=" + show(x));
    if (i == 0) {
        delete arr[2];
        arr[3] = "new";
    }
});
trace("deleted and replaced", log.join(" "));
var fill:Array = [];
fill[3] = "d";
log = [];
fill.forEach(function (x:*, i:int, arr:Array):void {
    log.push(i + "=" + show(x));
    if (i == 0) arr[2] = "c";
});
trace("hole filled ahead", log.join(" "));
var after:Array = ["a", "b", "c"];
trace("filter keeps the element as the callback left it",
      list(after.filter(function (x:*, i:int, arr:Array):Boolean { arr[i] = x + "!"; return i != 1; })));

// A named function is read as a method closure: it is called like a function expression.
function tagged(x:*, i:int, arr:Array):* { return "<" + show(x) + ">"; }
trace("named function", list(h.map(tagged)), h.some(tagged));
