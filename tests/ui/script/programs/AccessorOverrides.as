package {
public class AccessorOverrides {}
}

// A subclass overrides both halves of its base's getter-setter pair (in either order, also again
// further down) and reaches the base's halves through super; statics of a subclass may take the
// names of its base's statics, which stay the base's own.
class Stored {
    private var store:String = "-";
    public function get value():String { return "Stored.get(" + store + ")"; }
    public function set value(v:String):void { store = "Stored.set:" + v; }
}

class GetFirst extends Stored {
    override public function get value():String { return "GetFirst.get>" + super.value; }
    override public function set value(v:String):void { super.value = "GetFirst.set>" + v; }
}

class SetFirst extends Stored {
    override public function set value(v:String):void { super.value = "SetFirst.set>" + v; }
    override public function get value():String { return "SetFirst.get>" + super.value; }
}

class SetOnly extends Stored {
    override public function set value(v:String):void { super.value = "SetOnly.set>" + v; }
}

class Deeper extends GetFirst {
    override public function get value():String { return "Deeper.get>" + super.value; }
    override public function set value(v:String):void { super.value = "Deeper.set>" + v; }
}

class StaticBase {
    public static const NAME:String = "StaticBase";
    protected static const TAG:String = "base-tag";
    public static var count:int = 1;
    public static function make():String { return "StaticBase.make"; }
    protected static function describe():String { return "StaticBase.describe " + TAG; }
    public static function show():String { return describe(); }
}

class StaticDerived extends StaticBase {
    public static const NAME:String = "StaticDerived";
    protected static const TAG:String = "derived-tag";
    public static var count:int = 2;
    public static function make():String { return "StaticDerived.make"; }
    protected static function describe():String { return "StaticDerived.describe " + TAG; }
    public static function show():String { return describe(); }
}

var samples:Array = [new GetFirst(), new SetFirst(), new SetOnly(), new Deeper()];
for (var i:int = 0; i < samples.length; ++i) {
    samples[i].value = String(i);
    trace(samples[i].value);
}
trace(StaticBase.NAME, StaticDerived.NAME);
trace(StaticBase.count, StaticDerived.count);
StaticDerived.count = 5;
trace(StaticBase.count, StaticDerived.count);
trace(StaticBase.make(), StaticDerived.make());
trace(StaticBase.show());
trace(StaticDerived.show());
