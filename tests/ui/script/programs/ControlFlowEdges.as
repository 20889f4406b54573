package {
public class ControlFlowEdges {}
}

// try/catch/finally with return, break and continue inside finally and catch, rethrow, handlers chosen
// by type, accessors and constructors that throw, labelled loops and blocks, switch by strict equality
// with the default in the middle, do-while with continue.

class Boom {
    public static var log:Array = [];
    private var _v:int = 1;
    public function get v():int { log.push("get"); if (_v < 0) throw new RangeError("neg get"); return _v; }
    public function set v(x:int):void { log.push("set " + x); if (x > 100) throw new ArgumentError("big set"); _v = x; }
    public function Boom(fail:Boolean) { if (fail) throw new TypeError("ctor failed"); }
}

class MyError extends Error {
    public function MyError(m:String) { super(m, 500); name = "MyError"; }
}

function finallyReturn():String {
    try { return "try"; } finally { trace("finally ran"); }
    return "after";
}
function finallyOverride():String {
    try { return "try"; } finally { return "finally"; }
}
function catchReturnFinally():String {
    var log:Array = [];
    try { throw new Error("x"); } catch (e:Error) { log.push("catch"); return log.join() + " returned"; } finally { log.push("finally"); trace("log", log.join()); }
    return "unreached";
}
function finallySwallows():String {
    try {
        try { throw new Error("lost"); } finally { return "swallowed"; }
    } catch (e:Error) { return "caught " + e.message; }
    return "none";
}
function loopFinally():String {
    var out:Array = [];
    for (var i:int = 0; i < 5; i++) {
        try {
            if (i == 1) continue;
            if (i == 3) break;
            out.push("body" + i);
        } finally {
            out.push("fin" + i);
        }
    }
    return out.join(",");
}
function breakInFinally():String {
    var out:Array = [];
    for (var i:int = 0; i < 3; i++) {
        try { throw new Error("e" + i); } finally { out.push(i); if (i == 1) break; continue; }
    }
    return out.join(",") + " i=" + i;
}
function continueInCatch():String {
    var out:Array = [];
    for (var i:int = 0; i < 4; i++) {
        try { if (i % 2 == 0) throw i; out.push("ok" + i); } catch (e:*) { out.push("c" + e); continue; } finally { out.push("f" + i); }
        out.push("end" + i);
    }
    return out.join(",");
}
function rethrow():String {
    try {
        try { throw new MyError("inner"); } catch (e:MyError) { e.message += "+"; throw e; }
    } catch (outer:Error) { return outer.name + " " + outer.message + " " + outer.errorID + " " + (outer is MyError); }
    return "none";
}
function byType(v:*):String {
    try { throw v; }
    catch (e:RangeError) { return "RangeError " + e.message; }
    catch (e:TypeError) { return "TypeError " + e.message; }
    catch (e:Error) { return "Error " + e.name; }
    catch (e:String) { return "String " + e; }
    catch (e:int) { return "int " + e; }
    catch (e:*) { return "any " + e; }
    return "none";
}
function nestedThrowInCatch():String {
    var log:Array = [];
    try {
        try { throw new Error("a"); }
        catch (e:Error) { log.push("inner " + e.message); throw new TypeError("b"); }
        finally { log.push("inner finally"); }
    } catch (e2:TypeError) { log.push("outer " + e2.message); }
    return log.join(",");
}
function attempt(label:String, f:Function):void {
    try { trace(label, f()); } catch (e:Error) { trace(label, e.name, e.message, e.errorID); }
}

trace(finallyReturn(), finallyOverride(), catchReturnFinally(), finallySwallows());
trace(loopFinally(), "|", breakInFinally(), "|", continueInCatch());
trace(rethrow(), nestedThrowInCatch());
var thrown:Array = [new RangeError("r"), new TypeError("t"), new EvalError("ev"), new MyError("m"), "str", 5, 5.5, null, undefined, true];
for each (var t:* in thrown) trace(byType(t));

var bm:Boom = new Boom(false);
Boom.log = [];
bm.v += 5;
bm.v++;
++bm.v;
bm.v *= 2;
trace(bm.v, Boom.log.join(","));
Boom.log = [];
attempt("setter throws", function ():* { bm.v = 500; return bm.v; });
attempt("compound setter throws", function ():* { bm.v += 1000; return "no"; });
trace(Boom.log.join(","));
attempt("ctor throws", function ():* { return new Boom(true); });

function labels():String {
    var out:Array = [];
    outer: for (var i:int = 0; i < 3; i++) {
        inner: for (var j:int = 0; j < 3; j++) {
            if (j == 1) continue outer;
            if (i == 2) break outer;
            out.push(i + "" + j);
        }
    }
    block: {
        out.push("in block");
        if (out.length > 0) break block;
        out.push("never");
    }
    sw: for (var k:int = 0; k < 3; k++) {
        switch (k) {
            case 0: out.push("k0"); continue sw;
            case 1: out.push("k1"); break;
            default: out.push("kd"); break sw;
        }
        out.push("after switch " + k);
    }
    return out.join(",");
}
trace(labels());

function kind(v:*):String {
    switch (v) {
        case 1: return "one";
        case "1": return "string one";
        default: return "default";
        case true: return "true";
        case null: return "null";
        case undefined: return "undefined";
        case NaN: return "NaN";
    }
    return "none";
}
var keys:Array = [1, "1", 1.0, true, null, undefined, NaN, 2, "x", uint(1), int(1)];
var res:Array = [];
for each (var kv:* in keys) res.push(kind(kv));
trace(res.join(","));

function fallThrough(v:int):String {
    var out:Array = [];
    switch (v) {
        case 0: out.push("a");
        default: out.push("d");
        case 1: out.push("b"); break;
        case 2: out.push("c");
    }
    return out.join("");
}
trace(fallThrough(0), fallThrough(1), fallThrough(2), fallThrough(9));

function evalOrder():String {
    var out:Array = [];
    var f:Function = function (x:int):int { out.push("case" + x); return x; };
    switch (out.push("disc"), 2) {
        case f(1): out.push("m1"); break;
        case f(2): out.push("m2"); break;
        case f(3): out.push("m3"); break;
    }
    return out.join(",");
}
trace(evalOrder());

function doWhile():String {
    var out:Array = [];
    var i:int = 0;
    do {
        i++;
        if (i % 2 == 0) continue;
        out.push(i);
    } while (i < 7);
    var n:int = 10;
    do { out.push("once"); } while (n < 0);
    var w:int = 0;
    while (true) { if (++w > 3) break; }
    out.push(w);
    return out.join(",");
}
trace(doWhile());

function finallyOrder():String {
    var out:Array = [];
    function inner():int {
        try {
            try { out.push("t"); return 1; }
            finally { out.push("f1"); }
        } finally { out.push("f2"); }
        return 0;
    }
    out.push(inner());
    return out.join(",");
}
trace(finallyOrder());

function errorInFinallyLoses():String {
    try {
        try { throw new Error("first"); } finally { throw new Error("second"); }
    } catch (e:Error) { return e.message; }
    return "none";
}
trace(errorInFinallyLoses());

function catchScope():String {
    var e:String = "outer e";
    try { throw "thrown"; } catch (e:*) { trace("in catch", e); }
    return e;
}
trace(catchScope());

// Errors that cross native callers and conversions, and finally blocks left by labels and returns.
class Thrower {
    public function toString():String { throw new Error("no text", 11); }
    public function valueOf():Number { throw new RangeError("no value", 12); }
}
attempt("throw in sort", function ():* {
    var a:Array = [3, 1, 2];
    try { a.sort(function (x:*, y:*):int { throw new Error("from sort", 5); }); } catch (e:Error) { return "caught " + e.message + " " + a.length; }
    return "no";
});
attempt("finally through forEach", function ():* {
    var log:Array = [];
    try {
        var items:Array = [1, 2, 3];
        items.forEach(function (v:*, ...r):void {
            try { if (v == 2) throw new Error("at 2"); log.push("v" + v); } finally { log.push("f" + v); }
        });
    } catch (e:Error) { log.push("caught " + e.message); }
    return log.join(",");
});
var thrower:* = new Thrower();
attempt("toString throws", function ():* { return String(thrower); });
attempt("concat throws", function ():* { return "a" + thrower; });
attempt("add throws", function ():* { return 1 + thrower; });
attempt("compare throws", function ():* { return thrower < 1; });
attempt("join throws", function ():* { return [1, thrower].join(); });
attempt("error forms", function ():* {
    var e1:Error = new Error();
    var e2:* = Error("called");
    var e3:RangeError = new RangeError("r", 99);
    return [e1.message == "", e1.errorID, e1.name, e1.toString(), e2 is Error, e2.message, e3.toString(), e3.errorID, String(new TypeError())].join("|");
});
attempt("labelled finally", function ():* {
    var log:Array = [];
    outer: for (var i:int = 0; i < 2; i++) {
        for (var j:int = 0; j < 2; j++) {
            try {
                try { if (j == 1) break outer; log.push(i + "" + j); }
                finally { log.push("in" + j); }
            } finally { log.push("out" + j); }
        }
    }
    return log.join(",");
});
attempt("switch in finally", function ():* {
    var log:Array = [];
    for (var i:int = 0; i < 3; i++) {
        try { log.push("t" + i); }
        finally {
            switch (i) { case 0: log.push("zero"); break; case 1: continue; default: log.push("d"); }
            log.push("after" + i);
        }
    }
    return log.join(",");
});
attempt("return through nested finally", function ():* {
    var log:Array = [];
    var f:Function = function ():String {
        for (var i:int = 0; i < 3; i++) {
            try {
                for (var j:int = 0; j < 3; j++) {
                    try { if (i == 1 && j == 1) return "ret" + i + j; } finally { log.push("j" + j); }
                }
            } finally { log.push("i" + i); }
        }
        return "end";
    };
    return f() + " " + log.join(",");
});
attempt("throw null", function ():* { try { throw null; } catch (e:*) { return "caught " + e; } return "no"; });
attempt("first matching handler", function ():* { try { throw new RangeError("r"); } catch (e:Error) { return "Error first"; } catch (e2:RangeError) { return "Range"; } return ""; });
attempt("unmatched type passes out", function ():* {
    try { try { throw "str"; } catch (e:Error) { return "wrong"; } } catch (e2:String) { return "outer string"; }
    return "no";
});
