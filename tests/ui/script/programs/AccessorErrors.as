package {
public class AccessorErrors {}
}

// Reading a write-only property, writing a read-only one, a constant or a method, through a typed
// receiver the compiler cannot check (untyped) and through a lookup by name; compound assignment
// and increments through accessors; static accessors; one half of a pair overridden.
class Box {
    private var stored:int = 1;
    public const FIXED:String = "fixed";
    public static const SHARED:String = "shared";
    public static var log:Array = [];
    private static var hidden:String = "hidden";
    public function get readOnly():int { log.push("get readOnly"); return stored; }
    public function set writeOnly(value:int):void { log.push("set writeOnly " + value); stored = value; }
    public function get both():int { log.push("get both"); return stored; }
    public function set both(value:int):void { log.push("set both " + value); stored = value; }
    public function method():String { return "method"; }
    public static function get staticRead():String { return "static " + hidden; }
    public static function set staticWrite(value:String):void { hidden = value; }
}

class Half extends Box {
    override public function get both():int { log.push("Half get both"); return super.both + 100; }
}

class OtherHalf extends Box {
    override public function set both(value:int):void { log.push("OtherHalf set both " + value); super.both = value * 2; }
}

function attempt(label:String, f:Function):void {
    Box.log = [];
    try {
        var result:* = f();
        trace(label, result, Box.log.join("; "));
    } catch (e:Error) {
        trace(label, e.name, e.errorID, Box.log.join("; "));
    }
}

var box:* = new Box();
var boxClass:* = Box;
attempt("read readOnly", function ():* { return box.readOnly; });
attempt("write readOnly", function ():* { box.readOnly = 5; return box.readOnly; });
attempt("write readOnly by name", function ():* { box["readOnly"] = 5; return "written"; });
attempt("increment readOnly", function ():* { box.readOnly++; return "incremented"; });
attempt("read writeOnly", function ():* { return box.writeOnly; });
attempt("read writeOnly by name", function ():* { return box["writeOnly"]; });
attempt("write writeOnly", function ():* { box.writeOnly = 6; return box.both; });
attempt("add to writeOnly", function ():* { box.writeOnly += 1; return box.both; });
attempt("assignment value", function ():* { return box.writeOnly = 8; });
attempt("compound both", function ():* { box.both += 10; return box.both; });
attempt("increment both", function ():* { var old:* = box.both++; return old + " " + box.both; });
attempt("write constant", function ():* { box.FIXED = "changed"; return box.FIXED; });
attempt("write method", function ():* { box.method = null; return "written"; });
attempt("delete method", function ():* { return delete box.method; });
attempt("write static constant", function ():* { boxClass.SHARED = "changed"; return Box.SHARED; });
attempt("static read", function ():* { return Box.staticRead; });
attempt("static write then read", function ():* { Box.staticWrite = "changed"; return Box.staticRead; });
attempt("write staticRead", function ():* { boxClass.staticRead = "x"; return "written"; });
attempt("read staticWrite", function ():* { return boxClass.staticWrite; });
attempt("static through instance", function ():* { return box.staticRead; });
attempt("static constant through instance", function ():* { return box.SHARED; });

var half:* = new Half();
attempt("Half write", function ():* { half.both = 3; return "written"; });
attempt("Half read", function ():* { return half.both; });
attempt("Half compound", function ():* { half.both += 1; return "done"; });
var other:* = new OtherHalf();
attempt("OtherHalf write", function ():* { other.both = 3; return "written"; });
attempt("OtherHalf read", function ():* { return other.both; });
attempt("OtherHalf increment", function ():* { other.both++; return other.both; });
