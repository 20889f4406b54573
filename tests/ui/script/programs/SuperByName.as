package {
public class SuperByName {}
}

// super with a name known only at run time, and super qualified by a user namespace: reads,
// calls and writes reach the base class's members only; a name the base does not declare is
// neither read nor created, on sealed and on dynamic classes alike.
namespace en = "urn:en";

class Base {
    public var field:String = "base field";
    public function get value():String { return "base value"; }
    public function set value(v:String):void { field = "set by base " + v; }
    public function get only():String { return "base only"; }
    public function method(x:String = "d"):String { return "base method " + x; }
    en function spoken():String { return "base spoken"; }
}
class Derived extends Base {
    override public function get value():String { return "derived value"; }
    override public function method(x:String = "e"):String { return "derived method " + x; }
    override en function spoken():String { return "derived spoken"; }
    public function read(name:String):* { return super[name]; }
    public function call(name:String):* { return super[name]("n"); }
    public function write(name:String, v:*):* { super[name] = v; return field; }
    public function spokenBase():String { return super.en::spoken(); }
    public function baseClosure():Function { return super.method; }
}
dynamic class Open extends Base {
    public function write(name:String, v:*):* { super[name] = v; return this[name]; }
}

function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}

var d:Derived = new Derived();
attempt("read accessor", function ():* { return d.read("value") + " / " + d.value; });
attempt("read field", function ():* { return d.read("field"); });
attempt("read missing", function ():* { return d.read("missing"); });
attempt("call method", function ():* { return d.call("method") + " / " + d.method(); });
attempt("call missing", function ():* { return d.call("missing"); });
attempt("write accessor", function ():* { return d.write("value", "x"); });
attempt("write field", function ():* { return d.write("field", "direct"); });
attempt("write getter only", function ():* { return d.write("only", "y"); });
attempt("write method", function ():* { return d.write("method", null); });
attempt("write missing", function ():* { return d.write("missing", 1); });
attempt("namespace", function ():* { return d.spokenBase() + " / " + d.en::spoken(); });
attempt("closure", function ():* { var f:Function = d.baseClosure(); return f() + " / " + f("z"); });
var open:Open = new Open();
attempt("dynamic write field", function ():* { return open.write("field", "f"); });
attempt("dynamic write missing", function ():* { return open.write("extra", 2); });
attempt("dynamic after", function ():* { return "extra" in open; });
