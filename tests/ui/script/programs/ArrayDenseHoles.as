package {
public class ArrayDenseHoles {}
}

function show(v:*):String { return v === undefined ? "u" : String(v); }
function keys(a:Array):String {
    var ks:Array = [];
    for (var k:String in a) ks.push(int(k));
    ks.sort(Array.NUMERIC);
    return ks.join(" ");
}
function values(a:Array):String {
    var vs:Array = [];
    for each (var v:* in a) vs.push(show(v));
    vs.sort();
    return vs.join(" ");
}
function range(n:int):Array {
    var a:Array = [];
    for (var i:int = 0; i < n; i++) a.push(i);
    return a;
}

// A delete inside the run leaves a hole: not an own property, skipped by for-in, length kept.
var a:Array = range(10);
var three:int = 3;
trace("delete", delete a[three], a.length, show(a[3]));
trace("in", three in a, "3" in a, 4 in a);
trace("own", a.hasOwnProperty(3), a.hasOwnProperty("3"), a.hasOwnProperty(4), a.propertyIsEnumerable(3));
trace("keys", keys(a));
trace("for each", values(a));
trace("text", a);
trace("again", delete a[three], a.length, keys(a));
// The hole reads through the prototype.
Array.prototype[3] = "proto";
trace("through prototype", a[3], a[4], three in a, a.hasOwnProperty(3));
delete Array.prototype[3];
trace("prototype gone", show(a[3]));
// Filling the hole makes it an element again.
a[three] = 33;
trace("filled", a[3], three in a, a.hasOwnProperty(3), a.length, keys(a));

// Deleting the last element keeps the length; push goes past the hole.
var b:Array = range(5);
trace("delete last", delete b[4], b.length, 4 in b, b);
trace("push", b.push("p"), b.length, 4 in b, 5 in b, b);
trace("delete past the end", delete b[20], b.length);
var c:Array = range(5);
delete c[2];
trace("pop", c.pop(), c.length, keys(c), c);
delete c[3];
trace("pop after holes", c.length, keys(c), c);

// The idiom: delete and store again, element by element.
var d:Array = range(2000);
for (var i:int = 0; i < d.length; i++) {
    delete d[i];
    d[i] = i * 2;
}
var sum:Number = 0;
var own:int = 0;
for (var k:String in d) {
    sum += d[k];
    if (d.hasOwnProperty(k)) own++;
}
trace("delete and store", d.length, sum, own, d[0], d[1999]);

// Many holes: every other element of twenty, then most of the rest.
var e:Array = range(20);
for (i = 0; i < 20; i += 2) delete e[i];
trace("every other", e.length, keys(e));
trace("text", e);
for (i = 1; i < 15; i += 2) delete e[i];
trace("most", e.length, keys(e), e[17], show(e[16]));
for (i = 0; i < 20; i++) e[i] = i;
trace("refilled", e.length, keys(e), e);
var f:Array = range(10);
for (i = 0; i < 6; i++) delete f[i];
trace("front deleted", f.length, keys(f), f);
f[0] = "x";
trace("front refilled", f.length, keys(f), 1 in f, f);

// Methods over an array with holes.
function holed():Array {
    var h:Array = range(6);
    delete h[1];
    delete h[3];
    return h;
}
var h:Array = holed();
trace("indexOf", h.indexOf(undefined), h.lastIndexOf(undefined), h.indexOf(4), h.lastIndexOf(2));
trace("join", h.join("-"), h.toString());
var s:Array = holed();
trace("shift", s.shift(), s.length, keys(s), s);
var u:Array = holed();
trace("unshift", u.unshift("n"), keys(u), u);
var sp:Array = holed();
trace("splice", sp.splice(2, 1), sp.length, keys(sp), sp);
var so:Array = holed();
so.sort(Array.NUMERIC | Array.DESCENDING);
trace("sort", so.length, keys(so), so);
trace("slice", holed().slice(1, 4).length, holed().slice(1, 4));
trace("concat", holed().concat([7]).length, holed().concat([7]));
var l:Array = holed();
l.length = 3;
trace("length 3", l.length, keys(l), l);
l.length = 6;
trace("length 6", l.length, keys(l), l);
function count(...args):String { return args.length + ":" + args.map(function (x:*, i:int, arr:Array):String { return show(x); }).join(","); }
trace("apply", count.apply(null, holed()));
var vi:Vector.<int> = Vector.<int>(holed());
trace("vector", vi.length, vi);
