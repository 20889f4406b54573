package {
public class SuperClosures {}
}

// A base method read through super (not called on the spot) stays the base's method, however deep
// the receiver's class and however often the method is overridden below.
class A {
    public var tag:String = "a";
    public function who(suffix:String):String { return "A.who(" + tag + suffix + ")"; }
    public function get label():String { return "A.label"; }
}

class B extends A {
    override public function who(suffix:String):String {
        var base:Function = super.who;
        return "B>" + base(suffix);
    }
    override public function get label():String { return "B>" + super.label; }
    public function baseOf():Function { return super.who; }
}

class C extends B {
    override public function who(suffix:String):String {
        var base:Function = super.who;
        return "C>" + base(suffix);
    }
}

class D extends C {}

var c:C = new C();
c.tag = "c";
trace(c.who("!"));
trace(new D().who("?"));
trace(c.label);
var kept:Function = c.baseOf();
trace(kept("1"));
trace(kept.call(new B(), "2"));
trace(kept.apply(null, ["3"]));
