package {
public class ArrayLengthLimit {}
}

// Arrays whose length reaches 2^32 - 1: the methods count with the 32-bit length where they take it
// as an int, and every walk stays in step with the few stored elements. push, unshift and splice
// that carry a value to position 2^32 - 1 or beyond leave it there as a plain property, keep the
// length below 2^32 and raise a RangeError; concat past the limit only raises it.

function attempt(label:String, f:Function):void {
    try { trace(label, f()); } catch (e:Error) { trace(label, e); }
}

// Length 2^32 - 1 with its only element at the last index.
function longest():Array {
    var a:Array = [];
    a.length = 4294967295;
    a[4294967294] = "z";
    return a;
}

function keys(a:Array):String {
    var out:Array = [];
    for (var k:String in a) out.push(k);
    return out.join(",");
}

// What an operation raised: only the error's class is pinned.
function raised(f:Function):String {
    try { f(); } catch (e:RangeError) { return "RangeError"; }
    return "none";
}

function values(a:Array):String {
    var out:Array = [];
    for each (var v:* in a) out.push(v);
    return out.join(",");
}

attempt("slice", function ():* {
    var b:Array = longest();
    return b.slice(4294967290).length + " " + b.slice(-2).length + " " + b.slice(0, 3).length;
});
attempt("concat", function ():* {
    var b:Array = longest();
    var c:Array = null;
    var r:String = raised(function ():void { c = b.concat([1]); });
    return r + " " + c + " " + b.length + " " + b.concat().length + " " + longest().concat([]).length;
});
attempt("push", function ():* {
    var d:Array = [];
    d.length = 4294967295;
    return raised(function ():void { d.push(1); }) + " " + d.length + " " + d[4294967295] + " " +
        d.hasOwnProperty("4294967295") + " " + d.propertyIsEnumerable("4294967295");
});
attempt("push3", function ():* {
    var h:Array = [];
    h.length = 4294967295;
    return raised(function ():void { h.push(1, 2, 3); }) + " " + h.length + " " + h[4294967295] + " " +
        h[4294967296] + " " + h["4294967297"] + " " + h.shift() + " " + h.length + " " + h[4294967295];
});
attempt("pushAcross", function ():* {
    var p:Array = [];
    p.length = 4294967293;
    return raised(function ():void { p.push("p", "q", "r"); }) + " " + p.length + " " + p[4294967293] + " " +
        p[4294967294] + " " + p[4294967295] + " " + p.pop() + " " + p.length;
});
attempt("pushToLimit", function ():* {
    var q:Array = [];
    q.length = 4294967294;
    return q.push("q") + " " + q.length + " " + q[4294967294] + " " + q.hasOwnProperty("4294967295");
});
attempt("unshift", function ():* {
    var d:Array = longest();
    return raised(function ():void { d.unshift(2); }) + " " + d.length + " " + d[0] + " " + d[4294967294] + " " +
        d[4294967295];
});
attempt("unshiftHole", function ():* {
    var u:Array = [];
    u.length = 4294967295;
    u["4294967295"] = "old";
    return raised(function ():void { u.unshift(1); }) + " " + u.length + " " + u[0] + " " +
        u.hasOwnProperty("4294967295");
});
attempt("lastIndex", function ():* {
    var e:Array = [];
    e[4294967295] = "y";
    return e.length + " " + e[4294967295] + " " + e.pop() + " " + e.length;
});
attempt("spliceHoles", function ():* {
    var f:Array = [];
    f[4294967294] = 1;
    var r:Array = f.splice(4294967293, 2);
    return r.length + " " + f.length + " " + f[4294967292];
});
attempt("spliceInsert", function ():* {
    var b:Array = longest();
    return raised(function ():void { b.splice(-1, 0, "w"); }) + " " + b.length + " " + b[0] + " " +
        b[4294967294] + " " + b[4294967295];
});
attempt("search", function ():* {
    var g:Array = [1, 2];
    g[4294967294] = 3;
    return g.indexOf(3) + " " + g.lastIndexOf(3) + " " + g.indexOf(4);
});
attempt("reverse", function ():* {
    var g:Array = [1, 2];
    g[4294967294] = 3;
    g.reverse();
    return g[0] + " " + g[4294967293] + " " + g[4294967294] + " " + g.length;
});
attempt("forInPast", function ():* {
    var d:Array = [];
    d.length = 4294967295;
    d[0] = 2;
    d[4294967294] = 3;
    return keys(d) + " " + values(d);
});
