package {
public class SuperMethodIdentity {}
}
import flash.events.Event;
import flash.events.EventDispatcher;
import flash.utils.Dictionary;

// A base method read through super is one method closure however often it is read, as a method
// read off an object is: equal to == and ===, one key, one listener. Other closures stay apart.

class Base {
    public static var log:Array = [];
    public var name:String;
    public function Base(name:String) { this.name = name; }
    public function onPing(e:Event):void { log.push("Base.onPing " + name); }
    public function other(e:Event):void { log.push("Base.other " + name); }
}

class Derived extends Base {
    public function Derived(name:String) { super(name); }
    override public function onPing(e:Event):void { log.push("Derived.onPing " + name); }
    public function baseOnPing():Function { return super.onPing; }
    public function compare():Array {
        var f:Function = super.onPing;
        return [super.onPing == super.onPing, super.onPing === super.onPing, f === super.onPing,
                super.onPing != super.onPing, super.onPing == super.other, super.onPing === this.onPing];
    }
    public function caseOf():String {
        switch (super.onPing) {
        case super.other: return "other";
        case super.onPing: return "onPing";
        default: return "none";
        }
    }
    public function listen(d:EventDispatcher):void { d.addEventListener("ping", super.onPing); }
    public function unlisten(d:EventDispatcher):void { d.removeEventListener("ping", super.onPing); }
    public function listening(d:EventDispatcher):Boolean {
        return d.hasEventListener("ping") && d.willTrigger("ping");
    }
}

class Deeper extends Derived {
    public function Deeper(name:String) { super(name); }
    override public function onPing(e:Event):void { log.push("Deeper.onPing " + name); }
    public function derivedOnPing():Function { return super.onPing; }
}

function fire(d:EventDispatcher):String {
    Base.log = [];
    d.dispatchEvent(new Event("ping"));
    return "[" + Base.log.join("; ") + "]";
}

var x:Derived = new Derived("x");
var y:Derived = new Derived("y");
var z:Deeper = new Deeper("z");

trace("one object: " + x.compare().join(","));
trace("switch: " + x.caseOf());
trace("two reads: " + (x.baseOnPing() == x.baseOnPing()) + "," + (x.baseOnPing() === x.baseOnPing()));
trace("two objects: " + (x.baseOnPing() == y.baseOnPing()) + "," + (x.baseOnPing() === y.baseOnPing()));
trace("two levels: " + (z.baseOnPing() == z.derivedOnPing()) + "," + (z.derivedOnPing() === z.derivedOnPing()));
trace("plain reads: " + (x.other == x.other) + "," + (x.other === y.other) + "," + (x.onPing === x.baseOnPing()));

var d:EventDispatcher = new EventDispatcher();
x.listen(d);
x.listen(d);
trace("added twice: " + fire(d));
y.unlisten(d);
trace("removed by another object: " + fire(d) + " " + x.listening(d));
x.unlisten(d);
trace("removed: " + fire(d) + " " + x.listening(d));
z.listen(d);
d.addEventListener("ping", z.derivedOnPing());
trace("two levels listening: " + fire(d));
d.removeEventListener("ping", z.baseOnPing());
d.removeEventListener("ping", z.derivedOnPing());
trace("both removed: " + fire(d) + " " + z.listening(d));

var keys:Dictionary = new Dictionary();
keys[x.baseOnPing()] = 1;
keys[x.baseOnPing()] = 2;
keys[y.baseOnPing()] = 3;
var count:int = 0;
for (var k:Object in keys) ++count;
trace("keys: " + count + " " + keys[x.baseOnPing()] + " " + keys[y.baseOnPing()] + " " + keys[z.baseOnPing()]);
trace("indexOf: " + [y.baseOnPing(), x.baseOnPing()].indexOf(x.baseOnPing()));

function maker():Function { return function ():void {}; }
function outer():Function {
    function inner():void {}
    return inner;
}
var f:Function = maker();
var g:Function = maker();
trace("closures: " + (f == f) + "," + (f == g) + "," + (f === g) + "," + (outer() == outer()));
var made:Dictionary = new Dictionary();
made[f] = "f";
made[g] = "g";
made[outer()] = "o1";
made[outer()] = "o2";
count = 0;
for (k in made) ++count;
trace("closure keys: " + count + " " + made[f] + " " + made[g]);
