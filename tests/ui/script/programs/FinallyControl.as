package {
public class FinallyControl {}
}

// What finally does to the way out of a try: a return or throw in finally replaces the one
// pending, each finally runs once on the way out, and break and continue leave through it.
var log:Array = [];

function returnOverridesReturn():String {
    try {
        return "try";
    } finally {
        return "finally";
    }
}
function returnOverridesThrow():String {
    try {
        throw new Error("lost");
    } finally {
        return "finally won";
    }
}
function throwOverridesReturn():String {
    try {
        return "try";
    } finally {
        throw new RangeError("from finally", 7);
    }
}
function catchReturnThenFinally():String {
    try {
        throw new TypeError("t");
    } catch (e:TypeError) {
        log.push("catch");
        return "catch";
    } finally {
        log.push("finally");
    }
    return "after";
}
function throwInCatchOverriddenByFinally():String {
    try {
        throw 1;
    } catch (x:*) {
        throw 2;
    } finally {
        return "finally over";
    }
}
// The value returned from try is taken before finally changes the variable.
function returnedValueFixed():int {
    var n:int = 1;
    try {
        return n;
    } finally {
        n = 99;
        log.push("n=" + n);
    }
    return -1;
}
trace(returnOverridesReturn(), returnOverridesThrow(), catchReturnThenFinally(), log.join(","), returnedValueFixed(), log.join(","));
try {
    throwOverridesReturn();
} catch (e:Error) {
    trace("caught", e, e.errorID);
}
trace(throwInCatchOverriddenByFinally());

// A throw inside finally replaces the error on its way out.
try {
    try {
        throw new Error("first");
    } finally {
        throw new Error("second");
    }
} catch (e:Error) {
    trace("replaced by", e.message);
}

// Nested finally blocks each run once, inner first, for a return, a throw and a normal end.
function nested(how:String):String {
    log = [];
    try {
        try {
            try {
                if (how == "return") return "r";
                if (how == "throw") throw "t";
                log.push("body");
            } finally {
                log.push("f1");
            }
        } finally {
            log.push("f2");
        }
    } catch (x:*) {
        log.push("caught " + x);
    } finally {
        log.push("f3");
    }
    return "end";
}
trace(nested("return"), log.join(","));
trace(nested("throw"), log.join(","));
trace(nested("normal"), log.join(","));

// break and continue inside try, catch and finally.
log = [];
for (var i:int = 0; i < 4; i++) {
    try {
        if (i == 1) continue;
        if (i == 3) break;
        log.push("t" + i);
    } finally {
        log.push("f" + i);
    }
}
trace("loop", log.join(","), i);
log = [];
for (i = 0; i < 4; i++) {
    try {
        throw i;
    } catch (x:int) {
        if (x == 0) continue;
        if (x == 2) break;
        log.push("c" + x);
    } finally {
        log.push("f" + i);
    }
}
trace("catch loop", log.join(","), i);
log = [];
var w:int = 0;
while (w < 5) {
    w++;
    try {
        log.push("t" + w);
    } finally {
        if (w == 2) continue;
        if (w == 4) break;
        log.push("f" + w);
    }
    log.push("a" + w);
}
trace("finally jumps", log.join(","), w);

// A break in finally discards a pending throw and a pending return.
function breakDiscardsThrow():String {
    for (var k:int = 0; k < 3; k++) {
        try {
            throw new Error("dropped");
        } finally {
            break;
        }
    }
    return "k=" + k;
}
function continueDiscardsReturn():String {
    var n:int = 0;
    for (var k:int = 0; k < 3; k++) {
        try {
            return "returned at " + k;
        } finally {
            n++;
            continue;
        }
    }
    return "ran " + n;
}
trace(breakDiscardsThrow(), continueDiscardsReturn());

// A labelled break leaves a try inside a switch inside a loop, running its finally once.
log = [];
outer: for (var j:int = 0; j < 3; j++) {
    switch (j) {
    case 0:
        log.push("zero");
        break;
    case 1:
        try {
            log.push("one");
            break outer;
        } finally {
            log.push("finally one");
        }
    default:
        log.push("default");
    }
    log.push("end " + j);
}
trace("labelled", log.join(","), j);

// A labelled continue from two loops deep runs both finally blocks.
log = [];
rows: for (var r:int = 0; r < 2; r++) {
    try {
        for (var c:int = 0; c < 3; c++) {
            try {
                if (c == 1) continue rows;
                log.push(r + "" + c);
            } finally {
                log.push("in" + c);
            }
        }
    } finally {
        log.push("out" + r);
    }
}
trace("continue outer", log.join(","));

// A return from deep inside loops and tries runs every finally between, once.
function deepReturn():String {
    log = [];
    for (var a:int = 0; a < 2; a++) {
        try {
            for each (var b:int in [10, 20]) {
                try {
                    if (b == 20) return "at " + a + " " + b;
                } finally {
                    log.push("inner " + b);
                }
            }
        } finally {
            log.push("outer " + a);
        }
    }
    return "none";
}
trace(deepReturn(), log.join(","));

// A try whose catch rethrows inside a loop: the loop keeps going when an outer try catches it.
var tally:Array = [];
for (var m:int = 0; m < 3; m++) {
    try {
        try {
            if (m != 1) throw new Error("e" + m);
            tally.push("ok" + m);
        } catch (e:Error) {
            throw e;
        } finally {
            tally.push("f" + m);
        }
    } catch (e2:Error) {
        tally.push("outer " + e2.message);
    }
}
trace(tally.join(","));

// Exceptions thrown from a finally of a function called in a catch reach the right handler.
function throwsInFinally():void {
    try {
    } finally {
        throw new ArgumentError("from callee finally");
    }
}
try {
    throw new Error("first");
} catch (e:Error) {
    try {
        throwsInFinally();
    } catch (e3:ArgumentError) {
        trace("inner handler", e3.message, e.message);
    }
}
