package {
public class ConstructorFlows {}
}

// Constructors: super() with arguments and defaults, rest parameters, early returns, throws (the
// object is never handed out), base constructors calling overridden methods, and the default
// values of typed fields before the constructor body writes them.
class Base {
    public static var made:Array = [];
    public var a:int;
    public var b:String;
    public var rest:Array;
    public function Base(a:int = 1, b:String = "two", ...rest) {
        this.a = a;
        this.b = b;
        this.rest = rest;
        made.push(describe());
    }
    public function describe():String { return "Base " + a + " " + b + " [" + rest + "]"; }
}

class NoArgs extends Base {
    public function NoArgs() { super(); }
}
class SomeArgs extends Base {
    public function SomeArgs(x:int) { super(x * 10); }
}
class ManyArgs extends Base {
    public function ManyArgs() { super(3, "four", 5, "six", null); }
}
class Implicit extends Base {
    // No constructor: the compiler's default calls super() with no arguments.
    public var tag:String = "implicit";
    override public function describe():String { return "Implicit(" + tag + ") " + super.describe(); }
}
class Early extends Base {
    public var after:String = "initial";
    public function Early(stop:Boolean) {
        super(7);
        if (stop) return;
        after = "body ran";
    }
}
class Thrower extends Base {
    public static var count:int = 0;
    public function Thrower(when:String) {
        count++;
        super(when == "before" ? fail() : 9);
        if (when == "after") throw new RangeError("after super");
    }
}
function fail():int { throw new ArgumentError("in super arguments"); }

class Defaults {
    public var i:int;
    public var u:uint;
    public var n:Number;
    public var s:String;
    public var f:Boolean;
    public var o:Object;
    public var any:*;
    public var arr:Array;
    public var cls:Class;
    public var fn:Function;
    public var d:Defaults;
    public function Defaults() {
        trace("in constructor", i, u, n, s, f, o, any, arr, cls, fn, d);
    }
}
class CustomError extends Error {
    public function CustomError(message:String, id:int) {
        super(message, id);
        name = "CustomError";
    }
}
class FailsCustom {
    public function FailsCustom() { throw new CustomError("custom failure", 77); }
}
class ThrowsValue {
    public function ThrowsValue() { throw "a string"; }
}

function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:*) {
        trace(label, "caught", e, e is Error ? e.errorID : "-");
    }
}

attempt("no args", function ():* { return new NoArgs().describe(); });
attempt("some args", function ():* { return new SomeArgs(4).describe(); });
attempt("many args", function ():* { return new ManyArgs().describe(); });
attempt("many args rest", function ():* { var m:ManyArgs = new ManyArgs(); return m.rest.length + " " + m.rest[2]; });
attempt("implicit", function ():* { return new Implicit().describe(); });
attempt("early stop", function ():* { return new Early(true).after; });
attempt("early go", function ():* { return new Early(false).after; });
attempt("throw in super arguments", function ():* { return new Thrower("before"); });
attempt("throw after super", function ():* { return new Thrower("after"); });
attempt("no throw", function ():* { return new Thrower("never").describe(); });
attempt("thrower count", function ():* { return Thrower.count; });
attempt("custom error", function ():* { return new FailsCustom(); });
attempt("thrown string", function ():* { return new ThrowsValue(); });
trace(Base.made.join(" | "));

var d:Defaults = new Defaults();
trace("after", d.i, d.u, d.n, d.s, d.f, d.o, d.any, d.arr, d.cls, d.fn, d.d);
var e:CustomError = new CustomError("message", 5);
trace(e, e.message, e.errorID, e.name, e is Error, String(e));
var plainError:Error = new Error();
trace(plainError, "[" + plainError.message + "]", plainError.errorID, new Error("m", "7").errorID);
