package {
public class ControlShapes {}
}
// Control flow whose code holds dead stretches and joins of unequal scope depths: returns and
// throws inside catch and finally blocks, breaks and continues leaving them, switches inside try
// blocks, and loops whose bodies end in a transfer.
function returnInCatch(v:*):String {
    try {
        if (v) throw new Error("x");
        return "try";
    } catch (e:Error) {
        return "catch " + e.message;
    }
    return "after";
}
function throwInCatch(v:int):String {
    try {
        try {
            throw new RangeError("inner" + v);
        } catch (e:RangeError) {
            if (v > 1) throw new TypeError("rethrown " + e.message);
            return "kept " + e.message;
        }
    } catch (t:TypeError) {
        return "outer " + t.message;
    }
    return "none";
}
function finallyOrder(n:int):String {
    var log:Array = [];
    for (var i:int = 0; i < n; i++) {
        try {
            if (i == 1) continue;
            if (i == 3) break;
            log.push("body" + i);
        } catch (e:Error) {
            log.push("never");
        } finally {
            log.push("finally" + i);
        }
    }
    return log.join(",");
}
function returnThroughFinally(v:int):String {
    var log:Array = [];
    var f:Function = function ():String {
        try {
            try {
                if (v == 0) return "early";
                throw new Error("deep");
            } finally {
                log.push("inner finally");
            }
        } catch (e:Error) {
            return "caught " + e.message;
        } finally {
            log.push("outer finally");
        }
        return "end";
    };
    var result:String = f();
    return result + " [" + log.join(", ") + "]";
}
function switchInTry(k:*):String {
    try {
        switch (k) {
            case 1: return "one";
            case "two": throw new Error("two thrown");
            case 3:
            case 4: break;
            default: return "default " + k;
        }
        return "broke " + k;
    } catch (e:Error) {
        return "caught " + e.message;
    }
    return "never";
}
function labelled():String {
    var out:Array = [];
    outer: for (var i:int = 0; i < 4; i++) {
        for (var j:int = 0; j < 4; j++) {
            try {
                if (j == 2) continue outer;
                if (i == 3) break outer;
                out.push(i + "" + j);
            } finally {
                if (j == 2) out.push("f" + i);
            }
        }
    }
    return out.join(" ");
}
function loopEndsInThrow(n:int):String {
    var caught:Array = [];
    for (var i:int = 0; i < n; i++) {
        try {
            throw i;
        } catch (e:int) {
            caught.push(e * 10);
            continue;
        }
        caught.push("unreached");
    }
    return caught.join(",");
}
function whileWithReturn(list:Array):String {
    var i:int = 0;
    while (true) {
        if (i >= list.length) return "end at " + i;
        try {
            if (list[i] == null) throw new ArgumentError("hole at " + i);
        } catch (e:ArgumentError) {
            return e.message;
        }
        i++;
    }
    return "never";
}
function doWhileCatch():String {
    var n:int = 0;
    var log:String = "";
    do {
        try {
            n++;
            if (n % 2 == 0) throw new Error("even");
            log += "o";
        } catch (e:Error) {
            log += "e";
            if (n > 4) break;
        }
    } while (n < 10);
    return log + n;
}
function nestedFinallyThrow():String {
    var log:Array = [];
    try {
        try {
            throw new Error("first");
        } finally {
            log.push("cleanup");
        }
    } catch (e:Error) {
        log.push("got " + e.message);
    }
    try {
        try {
            log.push("body");
        } finally {
            throw new Error("from finally");
        }
    } catch (e2:Error) {
        log.push("got " + e2.message);
    }
    return log.join(", ");
}
trace(returnInCatch(false), returnInCatch(true));
trace(throwInCatch(1), throwInCatch(2));
trace(finallyOrder(5));
trace(returnThroughFinally(0), "|", returnThroughFinally(1));
trace(switchInTry(1), switchInTry("two"), switchInTry(3), switchInTry(4), switchInTry(9));
trace(labelled());
trace(loopEndsInThrow(4));
trace(whileWithReturn([1, 2, 3]), whileWithReturn([1, null, 3]));
trace(doWhileCatch());
trace(nestedFinallyThrow());
