package {
public class QueueShift {}
}

// Vectors and Arrays drained from the front: every later operation sees the elements that are
// left, in order, whatever shifts came before.
function ints(n:int):Vector.<int> {
    var v:Vector.<int> = new Vector.<int>();
    for (var i:int = 0; i < n; i++) v.push(i);
    return v;
}

var v:Vector.<int> = ints(40);
var taken:Array = [];
for (var i:int = 0; i < 30; i++) taken.push(v.shift());
trace("taken", taken.join(","));
trace("left", v.length, v, v[0], v[9]);
trace("indexOf", v.indexOf(35), v.lastIndexOf(30), v.indexOf(3));
v.push(40, 41);
v.unshift(-1);
trace("push unshift", v.length, v);
trace("slice splice", v.slice(1, 3), v.splice(0, 2), v);
v.reverse();
trace("reverse", v);
v.sort(function (a:int, b:int):Number { return a - b; });
trace("sort", v);
v.length = 3;
trace("length 3", v, v.concat(ints(2)));
var keys:Array = [];
for (var k:String in v) keys.push(k);
var vals:Array = [];
for each (var x:int in v) vals.push(x);
trace("for-in", keys.join(","), vals.join(","));
trace("drained", v.shift(), v.shift(), v.shift(), v.length, v.shift(), v.length);
v.push(7);
trace("after empty", v.length, v[0], v.shift(), v.length);

// Each element form.
var vn:Vector.<Number> = Vector.<Number>([0.5, 1.5, 2.5]);
var vs:Vector.<String> = Vector.<String>(["a", "b", "c"]);
var vo:Vector.<Object> = Vector.<Object>([{n: 1}, {n: 2}, null]);
var vu:Vector.<uint> = Vector.<uint>([4294967295, 1]);
trace("Number", vn.shift(), vn, vn.shift(), vn.shift(), vn.shift(), vn.length);
trace("String", vs.shift(), vs, vs.shift(), vs.shift(), vs.length);
trace("Object", vo.shift().n, vo[0].n, vo.shift().n, vo.shift(), vo.length);
trace("uint", vu.shift(), vu.shift(), vu.shift(), vu.length);

// A fixed vector refuses, and keeps its elements.
var fixed:Vector.<int> = new Vector.<int>(3, true);
fixed[0] = 5;
try {
    fixed.shift();
} catch (e:Error) {
    trace("fixed", e, fixed.length, fixed);
}
fixed.fixed = false;
trace("unfixed", fixed.shift(), fixed);

// A long queue: a producer ahead of the consumer.
var q:Vector.<int> = new Vector.<int>();
var sum:Number = 0;
var order:Boolean = true;
var expect:int = 0;
for (i = 0; i < 20000; i++) {
    q.push(i);
    if (i % 3 != 0) {
        var got:int = q.shift();
        if (got != expect) order = false;
        expect++;
        sum += got;
    }
}
trace("queue", q.length, q[0], q[q.length - 1], sum, order);
while (q.length > 0) sum += q.shift();
trace("queue drained", q.length, sum);

// The same with an Array.
var a:Array = [];
for (i = 0; i < 40; i++) a.push(i);
var firsts:Array = [];
for (i = 0; i < 30; i++) firsts.push(a.shift());
trace("array taken", firsts.join(","));
trace("array left", a.length, a, 0 in a, 9 in a, 10 in a);
a.unshift("u");
trace("array unshift", a.length, a[0], a[1], a);
a[20] = "far";
trace("array far", a.length, a.shift(), a.length, a[19], 18 in a);
var aq:Array = [];
sum = 0;
for (i = 0; i < 20000; i++) {
    aq.push(i);
    if (i % 3 != 0) sum += aq.shift();
}
while (aq.length > 0) sum += aq.shift();
trace("array queue", aq.length, sum, aq.shift(), aq.length);
