package {
public class StaticSelfConstruction {}
}

// Inside a class's static code the class itself is this: new K() reads it from register 0.
class Counter {
    public var n:int;
    private static var made:int = 0;
    private static var shared:Counter;
    public function Counter(start:int = 0) { n = start; made++; }
    public static function make(start:int):Counter { return new Counter(start); }
    public static function viaVariable():Counter { var c:Class = Counter; return new c(7); }
    public static function get instance():Counter { if (!shared) shared = new Counter(42); return shared; }
    public static function count():int { return made; }
}
class Child extends Counter {
    public function Child() { super(5); }
    public static function makeChild():Child { return new Child(); }
}
var rows:Array = [
    ["make", function ():* { return Counter.make(3).n; }],
    ["variable", function ():* { return Counter.viaVariable().n; }],
    ["singleton", function ():* { return Counter.instance.n; }],
    ["singleton again", function ():* { return Counter.instance == Counter.instance; }],
    ["subclass", function ():* { return Child.makeChild().n; }],
    ["subclass kind", function ():* { return Child.makeChild() is Child; }],
    ["count", function ():* { return Counter.count(); }],
];
for each (var row:Array in rows) {
    try { trace(row[0], row[1]()); } catch (e:Error) { trace(row[0], e.name, e.errorID); }
}
