package {
public class ObjectsFunctions {}
}

class Point {
    public var x:Number;
    public var y:Number;
    public function Point(x:Number, y:Number) {
        this.x = x;
        this.y = y;
    }
    public function sum():Number { return x + y; }
    public function moved(dx:Number, dy:Number = 0):Point { return new Point(x + dx, y + dy); }
    public static function scaled(by:Number, ...rest):Number { return by; }
}

class Point3 extends Point {
    public function Point3() { super(0, 0); }
    override public function moved(dx:Number, dy:Number = 0):Point { return this; }
    public function movedBy(dx:Number, dy:Number, dz:Number):Point { return this; }
    public function inherited():Function { return super.moved; }
}

dynamic class Bag {
    public var fixed:int = 1;
}

var o:Object = {a: 1, b: "two"};
o.c = true;
trace(o.hasOwnProperty("a"), o.hasOwnProperty("z"), "c" in o, "toString" in o, o.propertyIsEnumerable("b"));
delete o.a;
trace(o.hasOwnProperty("a"), o.a);
var keys:Array = [];
for (var k:String in o) keys.push(k);
keys.sort();
trace(keys.join(","));

var p:Point = new Point(1.5, 2);
trace(p.sum(), p.hasOwnProperty("x"), p.propertyIsEnumerable("x"), p is Point, p is Object);
var bound:Function = p.sum;
p.x = 10;
trace(bound(), p);
var any:* = p;
trace(any.constructor == Point, Point, Point.length, Object.prototype.toString.call(p));
trace(Object.prototype.isPrototypeOf(p), Point.prototype.isPrototypeOf(p), Point.prototype.isPrototypeOf(o));

var bag:Bag = new Bag();
bag.extra = 5;
trace(bag.fixed, bag.extra, bag.hasOwnProperty("extra"), bag.propertyIsEnumerable("extra"), bag.propertyIsEnumerable("fixed"));

trace(new Boolean(""), Boolean("x"), true.toString(), false.valueOf(), typeof new Boolean(1), Object(5), typeof Object(5));

function two(a:int, b:int):int { return a + b; }
trace(two.length, two.call(null, 2, 3), two.apply(null, [4, 5]));
// A method read off an instance or a class counts its declared parameters, as a function does.
var p3:Point3 = new Point3();
trace(p.moved.length, Point.scaled.length, p.sum.length, p3.movedBy.length, p3.inherited().length,
      p3.inherited()(1).x, p3.moved(1) == p3);

var counter:Object = {n: 0};
var inc:Function = function (by:int):int {
    this.n += by;
    return this.n;
};
trace(inc.call(counter, 5), inc.apply(counter, [2]), counter.n, String(inc));
