package {
public class ArrayLengthLimit {}
}

// Arrays whose length reaches 2^32 - 1 and past it: the methods count with the 32-bit length where
// they take it as an int, the stored length goes on past 2^32 while length reads its low 32 bits,
// every walk stays in step with the few stored elements, and for-in ends at an element whose
// position would not fit in 32 bits.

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
    var c:Array = longest().concat([1]);
    return c.length + " " + c[4294967295] + " " + c[4294967294];
});
attempt("push", function ():* {
    var d:Array = [];
    d.length = 4294967295;
    return d.push(1) + " " + d.length + " " + d[4294967295];
});
attempt("push3", function ():* {
    var h:Array = [];
    h.length = 4294967295;
    return h.push(1, 2, 3) + " " + h.length + " " + h[4294967295] + " " + h.shift() + " " + h.length + " " +
        h[4294967295];
});
attempt("unshift", function ():* {
    var d:Array = [];
    d.length = 4294967295;
    d.push(1);
    return d.unshift(2) + " " + d.length + " " + d[0] + " " + d[4294967295];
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
    var r:Array = b.splice(-1, 0, "w");
    return r.length + " " + b.length + " " + b[0] + " " + b[4294967295];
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
    d.push(1);
    d.unshift(2);
    return keys(d) + " " + values(d);
});
