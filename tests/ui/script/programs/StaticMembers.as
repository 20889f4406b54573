package {
public class StaticMembers {}
}

// Static members belong to their own class object: code of a subclass reaches its base classes'
// statics unqualified through its scope chain, the same storage the base class uses, and the
// subclass's class object does not hold them. A subclass may declare a static of a base static's
// name; each class keeps its own.
class Base {
    public static var log:Array = [];
    public static var count:int = 0;
    public static const LABEL:String = "base";
    public static var shadowed:String = "of Base";
    public static function note(text:String):String {
        log.push(text);
        return text;
    }
    public static function describe():String {
        return LABEL + " " + shadowed;
    }
}
class Middle extends Base {
    public static var made:String = note("Middle static init");
    public function Middle() {
        ++count;
        note("Middle constructor " + count);
    }
}
class Leaf extends Middle {
    public static var shadowed:String = "of Leaf";
    public function Leaf() {
        super();
        note("Leaf constructor " + count + " " + LABEL + " " + shadowed);
    }
    public static function both():String {
        return shadowed + " / " + Base.shadowed + " / " + describe();
    }
}

new Middle();
new Leaf();
trace(Base.log.join(" | "));
trace(Base.count, Middle.made, Leaf.both());
var leafClass:Object = Leaf;
trace("note" in leafClass, "log" in leafClass, leafClass.hasOwnProperty("count"), "shadowed" in leafClass, "made" in leafClass);
trace(leafClass.shadowed, Object(Base).shadowed, leafClass.made, Object(Base).made);
