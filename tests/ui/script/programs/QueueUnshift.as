package {
public class QueueUnshift {}
}

// Arrays and Vectors fed at the front: unshift, shift and splice at 0 keep order, length, holes
// and element values, whatever front operations came before.

// Each index of an Array: its value, or _ for a hole.
function show(a:Array):String {
    var parts:Array = [];
    for (var i:int = 0; i < a.length; i++) parts.push(i in a ? String(a[i]) : "_");
    return parts.join(",");
}

var a:Array = [];
var r:uint = 0;
for (var i:int = 0; i < 10; i++) r = a.unshift(i);
trace("array unshift", r, a);
trace("array shift", a.shift(), a.shift(), a.length);
trace("array unshift two", a.unshift("x", "y"), a);
trace("array splice insert", a.splice(0, 0, "p").length, a.length, a);
trace("array splice replace", a.splice(0, 2, "q"), a.length, a);
trace("array unshift none", a.unshift(), a.length);
a.length = 3;
trace("array cut", a.unshift(-1), a);

// Holes stay holes and keep their place relative to the elements.
var h:Array = [1, 2, 3];
delete h[1];
trace("holes unshift", h.unshift(0), show(h), 2 in h);
trace("holes shift", h.shift(), show(h), 1 in h);
h.splice(0, 0, "a", "b");
trace("holes splice", h.length, show(h));
h[9] = 9;
trace("holes far", h.unshift(-1), show(h), 10 in h, 9 in h);
var e:Array = new Array(3);
trace("holes only", e.unshift(1), show(e), e.length);
trace("holes only shift", e.shift(), e.shift(), show(e), e.length);

// A long queue fed at the front.
var q:Array = [];
for (i = 0; i < 1000; i++) q.unshift(i);
trace("array long", q.length, q[0], q[999]);
var sum:Number = 0;
for (i = 0; i < 500; i++) sum += q.shift();
trace("array long shift", sum, q.length, q[0], q[499]);
for (i = 1000; i < 1500; i++) q.unshift(i);
trace("array long again", q.length, q[0], q[499], q[500], q[999]);
sum = 0;
while (q.length > 0) sum += q.pop();
trace("array long drained", sum, q.length, q.shift());

// Vector.<int>.
var v:Vector.<int> = new Vector.<int>();
for (i = 0; i < 5; i++) r = v.unshift(i);
trace("int unshift", r, v);
trace("int unshift two", v.unshift(7, 8), v);
trace("int shift", v.shift(), v);
trace("int splice insert", v.splice(0, 0, 10, 11).length, v);
trace("int splice replace", v.splice(0, 3, 20), v);
var vq:Vector.<int> = new Vector.<int>();
for (i = 0; i < 1000; i++) vq.unshift(i);
trace("int long", vq.length, vq[0], vq[999]);
sum = 0;
for (i = 0; i < 500; i++) sum += vq.shift();
trace("int long shift", sum, vq.length, vq[0], vq[499]);
for (i = 1000; i < 1500; i++) vq.unshift(i);
trace("int long again", vq.length, vq[0], vq[499], vq[500], vq[999]);
vq.length = 3;
trace("int cut", vq.unshift(5), vq);
vq.length = 6;
trace("int grown", vq);
sum = 0;
while (vq.length > 0) sum += vq.pop();
trace("int drained", sum, vq.length);

// A fixed vector refuses, and keeps its elements.
v.fixed = true;
try {
    v.unshift(1);
} catch (err:RangeError) {
    trace("int fixed", err.errorID, v);
}
v.fixed = false;
trace("int unfixed", v.unshift(1), v);

// Vector.<Object>: references come out as they went in.
var o:Vector.<Object> = new Vector.<Object>();
o.unshift({n: 1});
o.unshift("s");
o.unshift(null);
trace("object unshift", o.unshift(3.5), o.length, o[0], o[1], o[2], o[3].n);
trace("object shift", o.shift(), o.length, o[0]);
trace("object splice", o.splice(0, 1, "a", "b").length, o.length, o[0], o[1], o[2], o[3].n);
var oq:Vector.<Object> = new Vector.<Object>();
for (i = 0; i < 1000; i++) oq.unshift({i: i});
trace("object long", oq.length, oq[0].i, oq[999].i);
sum = 0;
for (i = 0; i < 500; i++) sum += oq.shift().i;
for (i = 1000; i < 1500; i++) oq.unshift({i: i});
trace("object long again", sum, oq.length, oq[0].i, oq[499].i, oq[500].i, oq[999].i);
oq.length = 2;
trace("object cut", oq.unshift({i: -1}), oq[0].i, oq[1].i, oq[2].i);
oq.length = 4;
trace("object grown", oq[2].i, oq[3]);
