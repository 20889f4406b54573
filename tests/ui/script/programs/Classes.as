package {
public class Classes {}
}

interface INamed {
    function get name():String;
    function describe():String;
}

interface ISized {
    function area():Number;
}

class Base implements INamed {
    public static var created:int = 0;
    public static const KIND:String = "base";
    protected var _name:String;

    public function Base(n:String) {
        _name = n;
        created++;
    }
    public function get name():String { return _name; }
    public function set name(v:String):void { _name = v.toUpperCase(); }
    public function describe():String { return "Base(" + _name + ")"; }
    public static function count():String { return KIND + " x" + created; }
}

class Rect extends Base implements ISized {
    private var w:Number;
    private var h:Number;

    public function Rect(n:String, w:Number, h:Number) {
        super(n);
        this.w = w;
        this.h = h;
    }
    public function area():Number { return w * h; }
    override public function describe():String { return "Rect<" + super.describe() + "," + area() + ">"; }
    override public function get name():String { return "rect " + super.name; }
}

class Square extends Rect {
    public function Square(n:String, side:Number) {
        super(n, side, side);
    }
    override public function describe():String { return "Square:" + super.describe(); }
}

var b:Base = new Base("b");
var r:Rect = new Rect("r", 2, 3.5);
var s:Square = new Square("s", 4);
trace(b.describe());
trace(r.describe());
trace(s.describe());
trace(b.name, r.name, s.name);
s.name = "sq";
trace(s.name, s.describe());
trace(Base.count(), Base.created, Base.KIND);

var items:Array = [b, r, s];
for each (var it:INamed in items) trace(it.name, it is ISized, it is Rect, it is Square);
var sized:ISized = s;
trace(sized.area(), ISized(r).area());
trace(s instanceof Base, b instanceof Rect, s as ISized != null, b as ISized);

class Counter {
    private static var next:int = 1;
    public var id:int;
    public function Counter() { id = next++; }
}
trace(new Counter().id, new Counter().id, new Counter().id);
