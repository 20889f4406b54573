package {
public class MemberHandlers {}
}

// Handlers inside constructors, static methods, getters and setters: a constructor that throws after
// super gives no object, a finally of a setter runs before the caller sees its throw.
class Base {
    public var tag:String = "base";
    public function Base(s:String) { tag = s; }
}
class Child extends Base {
    public var log:Array = [];
    public function Child(mode:int) {
        super(mode == 1 ? pick() : "ok");
        try {
            if (mode == 2) throw new Error("after super");
        } finally {
            log.push("ctor finally");
        }
    }
    private static function pick():String { try { throw "before super"; } catch (e:*) { return "caught " + e; } return ""; }
    public static function make(mode:int):String {
        try { var c:Child = new Child(mode); return c.tag + " " + c.log; }
        catch (e:Error) { return "make caught " + e.message; }
        finally { trace("make finally " + mode); }
        return "never";
    }
    private var _p:int = 0;
    public function get p():int { try { if (_p < 0) throw "neg"; return _p; } catch (e:*) { return -1; } return 0; }
    public function set p(v:int):void { try { if (v > 100) throw "big"; _p = v; } finally { log.push("set " + v); } }
}
trace(Child.make(0));
trace(Child.make(1));
trace(Child.make(2));
var c:Child = new Child(0);
c.p = 5;
trace(c.p);
try { c.p = 500; } catch (e:*) { trace("setter threw", e, c.p); }
trace(c.log);
