package {
public class ThrowSources {}
}

import flash.errors.EOFError;
import flash.errors.IOError;
import flash.errors.IllegalOperationError;

// Typed catch clauses are tried in order: the first whose type the thrown value is wins.
class BaseError extends Error {
    public function BaseError(message:String = "", id:int = 0) { super(message, id); }
}
class LeafError extends BaseError {
    public function LeafError(message:String = "", id:int = 0) { super(message, id); }
}
function classify(v:*):String {
    try {
        throw v;
    } catch (e:LeafError) {
        return "leaf " + e.message;
    } catch (e:BaseError) {
        return "base " + e.message;
    } catch (e:RangeError) {
        return "range " + e.errorID;
    } catch (e:Error) {
        return "error " + e.name;
    } catch (e:Number) {
        return "number " + e;
    } catch (e:*) {
        return "any " + e;
    }
    return "none";
}
trace(classify(new LeafError("l")), classify(new BaseError("b")), classify(new RangeError("r", 3)),
      classify(new TypeError()), classify(new EOFError()), classify(5), classify(int(-2)), classify("text"),
      classify(null), classify(undefined), classify(true), classify(NaN));
// A base-class clause before a subclass clause takes the subclass.
function baseFirst(v:*):String {
    try {
        throw v;
    } catch (e:Error) {
        return "Error clause " + e.name;
    } catch (e:LeafError) {
        return "never";
    }
    return "none";
}
trace(baseFirst(new LeafError()), baseFirst(new IOError()), baseFirst(new EOFError()));

// A rethrow keeps the very object, with what was added to it.
var first:Error = new Error("kept", 11);
try {
    try {
        throw first;
    } catch (e:Error) {
        e.message = "edited";
        throw e;
    }
} catch (again:Error) {
    trace("same", again === first, again.message, again.errorID);
}
var thrownObject:Object = {tag: "obj"};
try {
    try {
        throw thrownObject;
    } catch (o:*) {
        throw o;
    }
} catch (o2:*) {
    trace("same object", o2 === thrownObject, o2.tag);
}

// Errors thrown where scripts do not call them by name.
class Sources {
    private var _v:int = 0;
    public static var ready:String = "ready";
    public function Sources(fail:Boolean = false) {
        if (fail) throw new ArgumentError("constructor", 1);
    }
    public function get broken():int { throw new RangeError("getter", 2); }
    public function set broken(v:int):void { throw new RangeError("setter " + v, 3); }
    public function toString():String { throw new Error("toString", 4); }
    public function valueOf():Number { throw new Error("valueOf", 5); }
}
class Loud {
    public function toString():String { return "loud"; }
    public function valueOf():Number { return 42; }
}
function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:*) {
        trace(label, "->", e);
    }
}
var src:* = new Sources();
var loud:* = new Loud();
attempt("constructor", function ():* { return new Sources(true); });
attempt("getter", function ():* { return src.broken; });
attempt("setter", function ():* { src.broken = 9; return "set"; });
attempt("string concat", function ():* { return "a" + src; });
attempt("String()", function ():* { return String(src); });
attempt("plus number", function ():* { return src + 1; });
attempt("times", function ():* { return src * 2; });
attempt("less", function ():* { return src < 1; });
attempt("template", function ():* { return [src].join(); });
attempt("loud", function ():* { return ["" + loud, loud + 1, loud * 2, loud < 50, String(loud), [loud].join()].join(" "); });
attempt("sort callback", function ():* {
    return [3, 1, 2].sort(function (a:*, b:*):int { if (a == 2 || b == 2) throw "from sort"; return a - b; });
});
attempt("forEach callback", function ():* {
    var seen:Array = [];
    var list:Array = [1, 2, 3];
    list.forEach(function (x:*, i:int, a:Array):void { if (x == 2) throw new Error("at " + i); seen.push(x); });
    return seen;
});
var partial:Array = [];
try {
    var items:Array = [1, 2, 3];
    items.forEach(function (x:*, i:int, a:Array):void { partial.push(x); if (x == 2) throw x; });
} catch (x:*) {
    trace("forEach stopped", partial, x);
}
attempt("vector sort callback", function ():* {
    var v:Vector.<int> = new <int>[4, 2, 9];
    return v.sort(function (a:int, b:int):Number { throw new TypeError("cmp"); });
});
attempt("vector forEach callback", function ():* {
    var v:Vector.<String> = new <String>["a", "b"];
    v.forEach(function (s:String, i:int, vv:Vector.<String>):void { throw s + i; });
    return "not reached";
});
attempt("map callback", function ():* { return [1, 2].map(function (x:*, i:int, a:Array):* { throw null; }); });

// Each built-in error class: its name, message, errorID and text, made with and without arguments.
var classes:Array = [Error, TypeError, RangeError, ReferenceError, SyntaxError, EvalError, URIError, VerifyError,
                     ArgumentError, SecurityError, DefinitionError, UninitializedError, IllegalOperationError,
                     EOFError, IOError];
for each (var c:Class in classes) {
    var bare:Error = new c();
    var full:Error = new c("msg", 17);
    trace(bare.name, "[" + bare.message + "]", bare.errorID, bare, "|", full.message, full.errorID, full,
          full is Error, Object(full).constructor === c);
}
// A user subclass of Error names itself only when it sets its name.
class Plain extends Error {
    public function Plain(message:String = "", id:int = 0) { super(message, id); }
}
class Named extends Error {
    public function Named(message:String = "", id:int = 0) { super(message, id); name = "Named"; }
}
for each (var u:Error in [new Plain(), new Plain("m"), new Plain("m", 8), new Named(), new Named("n", 9)]) {
    trace(u.name, "[" + u.message + "]", u.errorID, u, u.toString(), String(u), u is Error, u is Plain);
}
// Called as a function, an error class makes an error.
var called:* = TypeError("as call");
trace(called is TypeError, called.message, called);

// Error.prototype holds the shared name, message and toString.
trace(Error.prototype.name, "[" + Error.prototype.message + "]", Error.prototype.errorID,
      Error.prototype.hasOwnProperty("toString"), typeof Error.prototype.toString, TypeError.prototype.toString.length,
      TypeError.prototype.name, TypeError.prototype.toString.call(new RangeError("via prototype")));
// errorID is read-only.
var ro:Error = new Error("r", 3);
try {
    Object(ro).errorID = 5;
    trace("errorID written", ro.errorID);
} catch (e:ReferenceError) {
    trace("errorID read-only", e.errorID, ro.errorID);
}
// Message and id coerce what they get.
var coerced:Error = new Error(12, "34");
trace(coerced.message, typeof coerced.message, coerced.errorID, new Error(null).message, new Error(undefined).message == "");
