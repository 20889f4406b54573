package {
public class ExceptionFrames {}
}

class AppError extends Error {
    public var depth:int;
    public function AppError(message:String, depth:int) {
        super(message, 900 + depth);
        this.depth = depth;
    }
}

var log:Array = [];

function third(n:int):int {
    try {
        log.push("third try");
        if (n > 0) throw new AppError("deep", 3);
        return 30;
    } finally {
        log.push("third finally");
    }
    return -1;
}

function second(n:int):int {
    try {
        return third(n) + 1;
    } catch (e:RangeError) {
        log.push("second wrong handler");
    } finally {
        log.push("second finally");
    }
    return -2;
}

function first(n:int):String {
    try {
        return "value " + second(n);
    } catch (e:AppError) {
        log.push("first caught " + e.message + " " + e.errorID + " " + e.depth);
        return "caught";
    } finally {
        log.push("first finally");
    }
    return "never";
}

trace(first(0));
trace(log.join(" / "));
log = [];
trace(first(1));
trace(log.join(" / "));

function rethrow():void {
    try {
        throw new TypeError("inner", 11);
    } catch (e:TypeError) {
        log.push("inner " + e.errorID);
        throw new RangeError("outer", 22);
    } finally {
        log.push("rethrow finally");
    }
}
log = [];
try {
    rethrow();
} catch (e:RangeError) {
    log.push("outer " + e.errorID);
}
trace(log.join(" / "));

// Any value can be thrown, and a catch clause without a type takes it.
function throwValue(v:*):String {
    try {
        throw v;
    } catch (x:Error) {
        return "error " + x.errorID;
    } catch (x:String) {
        return "string " + x;
    } catch (x:*) {
        return "other " + x;
    }
    return "none";
}
trace(throwValue("s"), throwValue(42), throwValue(null), throwValue(new Error("m", 5)));

var count:int = 0;
for (var i:int = 0; i < 5; i++) {
    try {
        if (i % 2 == 1) throw i;
        count += 10;
    } catch (x:*) {
        count += x;
        continue;
    } finally {
        count += 100;
    }
}
trace(count);
