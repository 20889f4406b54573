// mxmlc-flags: -strict=false
package {
public class ExceptionEdges {}
}

// What a handler sees: the registers as the try left them (of whatever type they then held),
// the scope chain of the function, a return value coerced to the declared type on its way
// through finally, and catch clauses matched by the thrown value's type.
function boom():void { throw "boom"; }
function kinds():String {
    var x:* = 1;
    try {
        x = "str";
        boom();
    } catch (e:*) {
        return typeof x + " " + x.length;
    }
    return "none";
}
trace(kinds());
function nullThenObject():String {
    var o:Object = null;
    try {
        o = {a: 1};
        boom();
    } catch (e:*) {
        return "a=" + o.a;
    }
    return "none";
}
trace(nullThenObject());
function numberFlow():String {
    var n:Number = 1;
    var i:int = 5;
    var s:String = null;
    var b:Boolean = false;
    try {
        n = 1.5;
        i = -7;
        s = "set";
        b = true;
        boom();
    } catch (e:*) {
        return (n * 2) + " " + (i >> 1) + " " + s.length + " " + !b;
    }
    return "none";
}
trace(numberFlow());
function finallyFlow():String {
    var x:* = null;
    var out:String = "";
    try {
        try {
            x = [1, 2, 3];
            boom();
        } finally {
            out += x.length;
            x = "abcd";
        }
    } catch (e:*) {
        out += " " + x.length;
    }
    return out;
}
trace(finallyFlow());
function loopFlow():String {
    var v:* = undefined;
    var out:Array = [];
    for (var i:int = 0; i < 3; i++) {
        try {
            if (i == 0) v = 10;
            else if (i == 1) v = "ten";
            else v = null;
            boom();
        } catch (e:*) {
            out.push(typeof v);
        }
    }
    return out.join(",");
}
trace(loopFlow());
class Box { public var value:int = 3; public function get twice():int { return value * 2; } }
function classFlow():String {
    var b:Box = null;
    var out:String = "";
    try {
        b = new Box();
        b.value = 4;
        boom();
    } catch (e:*) {
        out = b.value + " " + b.twice;
    }
    try {
        b = null;
        boom();
    } catch (e:*) {
        out += " " + (b == null);
    }
    return out;
}
trace(classFlow());
function throwInsideExpression():String {
    var acc:int = 10;
    try {
        acc = acc + (function ():int { throw 1; })();
    } catch (e:*) {
        return "acc " + acc;
    }
    return "none";
}
trace(throwInsideExpression());
function stackInCatch():String {
    var r:Array = [];
    for (var i:int = 0; i < 2; i++) {
        r.push("x" + (function ():String { try { boom(); } catch (e:*) { return "c" + i; } return "n"; })());
    }
    return r.join();
}
trace(stackInCatch());

// Returns through finally are coerced to the declared type; switch cases fall into tries.
function typedReturn():int { try { var d:Number = 1.75; return d; } finally { trace("f"); } return 0; }
function typedOverride():String { var n:* = 5; try { throw 1; } finally { return n; } return "x"; }
function boolReturn():Boolean { try { return "text" as Boolean; } finally {} return false; }
function voidWithFinally():void { try { return; } finally { trace("void finally"); } }
trace(typedReturn(), typedOverride(), typeof typedOverride(), boolReturn());
voidWithFinally();
trace(typeof voidWithFinally());
function fallCases(n:int):String {
    var s:String = "";
    switch (n) {
    case 1:
        try { s += "t1"; if (n == 1) break; } finally { s += "f1"; }
    case 2:
        try { s += "t2"; throw "x"; } catch (e:*) { s += "c2"; } finally { s += "f2"; }
    case 3:
        s += "3";
        break;
    }
    return s;
}
trace(fallCases(1), fallCases(2), fallCases(3));
function breakFromCatchFinally():String {
    var s:String = "";
    for (var i:int = 0; i < 3; i++) {
        try {
            throw i;
        } catch (e:*) {
            try {
                s += "c" + e;
            } finally {
                if (e == 1) break;
                s += "f";
            }
        }
    }
    return s + i;
}
trace(breakFromCatchFinally());
function whileTrue():String {
    var n:int = 0;
    while (true) {
        try {
            n++;
            if (n > 3) return "out " + n;
        } finally {
            n += 0;
        }
    }
    return "never";
}
trace(whileTrue());
function nestedLoopsFinally():String {
    var log:Array = [];
    a: for (var i:int = 0; i < 2; i++) {
        b: for (var j:int = 0; j < 2; j++) {
            try {
                try {
                    if (j == 1) continue a;
                    log.push(i + "" + j);
                } finally { log.push("i"); }
            } finally { log.push("o"); }
        }
    }
    return log.join("");
}
trace(nestedLoopsFinally());
function throwFromFinallyInLoop():String {
    var log:String = "";
    for (var i:int = 0; i < 3; i++) {
        try {
            try { log += "t"; } finally { if (i == 1) throw "F" + i; }
        } catch (e:String) { log += e; }
    }
    return log;
}
trace(throwFromFinallyInLoop());
var depth:int = 0;
function recurseWithFinally(n:int):String {
    try {
        depth++;
        if (n == 0) throw "bottom";
        return recurseWithFinally(n - 1);
    } finally {
        depth--;
    }
    return "";
}
try { recurseWithFinally(20); } catch (e:*) { trace(e, depth); }

// A handler runs in the scope chain of its function: with blocks left by the throw are gone.
var shadow:String = "global";
function scopes():String {
    var shadow:String = "local";
    var o:Object = {shadow: "with"};
    var out:Array = [];
    try {
        with (o) {
            out.push(shadow);
            throw "x";
        }
    } catch (e:*) {
        out.push(shadow);
    }
    with (o) {
        try {
            throw "y";
        } catch (e:*) {
            out.push(shadow + e);
        }
        out.push(shadow);
    }
    var f:Function = function ():String { return shadow; };
    try {
        with (o) { throw f(); }
    } catch (e:*) { out.push("closure " + e); }
    return out.join(",");
}
trace(scopes());
// catch in a function with an activation: the activation is still the scope afterwards
function activation():String {
    var count:int = 0;
    var inc:Function = function ():void { count++; };
    for (var i:int = 0; i < 3; i++) {
        try {
            inc();
            if (i == 1) throw new Error("mid");
        } catch (e:Error) {
            count += 10;
            inc();
        } finally {
            inc();
        }
    }
    return count + " " + inc.length;
}
trace(activation());
// exception inside nested closures unwinding several frames, caught in the middle
function middle():String {
    var log:Array = [];
    var deep:Function = function (n:int):void { if (n == 0) throw "bottom"; log.push("down" + n); deep(n - 1); log.push("never"); };
    try { deep(3); } catch (s:String) { log.push(s); }
    return log.join(",");
}
trace(middle());
// an error thrown by a native method called with wrong arguments, inside a deep expression
function nativeFailure():String {
    try {
        var v:Array = [1, 2, 3];
        return "r" + (1 + v.length + String(new Array(-1)));
    } catch (e:RangeError) {
        return "range " + e.errorID;
    }
    return "none";
}
trace(nativeFailure());
// for-in state survives an exception caught inside the loop
var names:Array = [];
var src:Object = {a: 1};
src.b = 2;
src.c = 3;
for (var k:String in src) {
    try {
        if (k == "b") throw k;
        names.push(k);
    } catch (x:*) { names.push("caught " + x); }
}
names.sort();
trace(names);
// rethrow from a nested function with a finally in the caller
function thrower():void { throw new URIError("uri", 1052); }
function caller():String {
    var s:String = "";
    try {
        try { thrower(); } finally { s += "f1 "; }
    } catch (e:URIError) { s += e + " " + e.errorID; }
    return s;
}
trace(caller());

function onlyObject(v:*):String {
    try {
        try { throw v; } catch (e:Object) { return "object clause " + e; }
    } catch (outer:*) { return "passed through " + outer; }
    return "none";
}
trace(onlyObject(null), onlyObject(undefined), onlyObject(1), onlyObject("s"), onlyObject(false), onlyObject(onlyObject) != null);
function onlyString(v:*):String {
    try {
        try { throw v; } catch (e:String) { return "string clause " + e; }
    } catch (outer:*) { return "passed through " + outer; }
    return "none";
}
trace(onlyString(null), onlyString(5), onlyString("s"));

// The class-level helpers of Error and the stack trace text.
var err:Error = new Error("x");
trace(typeof err.getStackTrace(), err.getStackTrace() == "null");
try { Error.getErrorMessage(1009); trace("no error"); } catch (e:Error) { trace("getErrorMessage", e.errorID); }
try { Error.throwError(TypeError, 1009); trace("no error"); } catch (e:Error) { trace("throwError", e.errorID, e.name); }
trace(String(Error), String(TypeError), Error, err instanceof Error, err is Object, typeof err);
// Error subclass with own toString and properties
class Rich extends Error {
    public var code:String;
    public function Rich(m:String, code:String) { super(m, 500); this.code = code; }
    public function toString():String { return "Rich(" + code + "): " + message; }
}
try { throw new Rich("boom", "C1"); } catch (e:Error) { trace(e, e.errorID, String(e), "" + e, e.name, (e as Rich).code); }
