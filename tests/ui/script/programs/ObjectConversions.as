package {
public class ObjectConversions {}
}

// toString and valueOf declared by classes, as trace, String(), +, comparisons, equality, join
// and the Number conversions use them; method closures taken from instances.
class Money {
    public var cents:int;
    public function Money(cents:int) { this.cents = cents; }
    public function valueOf():Number { return cents / 100; }
    public function toString():String { return "$" + (cents / 100); }
}
class OnlyText {
    public function toString():String { return "12"; }
}
class OnlyValue {
    public function valueOf():* { return 7; }
}
class SelfValue {
    // valueOf answering an object: the conversions fall back to toString.
    public function valueOf():* { return this; }
    public function toString():String { return "self"; }
}
class Loud {
    public var log:Array = [];
    public function valueOf():Number { log.push("valueOf"); return 1; }
    public function toString():String { log.push("toString"); return "loud"; }
}
dynamic class Person {
    public var name:String;
    public function Person(name:String) { this.name = name; }
    public function greet(other:String = "you", ...more):String { return name + " greets " + other + (more.length ? " +" + more.length : ""); }
    public static function make(name:String):Person { return new Person(name); }
}

var a:* = new Money(150);
var b:* = new Money(250);
var t:* = new OnlyText();
var v:* = new OnlyValue();
var s:* = new SelfValue();
trace(a, String(a), "" + a, a + b, a + "!", a * 2, -a, a < b, a > b, a == 1.5, a == "1.5", a == b);
trace([a, b], [a, b].join("; "), Number(a), int(b), Math.max(a, b), a.toString(), a.valueOf());
trace(t, t + 1, t * 2, Number(t), t == 12, t == "12", t < 13);
trace(v, v + 1, v + "x", String(v), Number(v), v == 7);
trace(s, s + 1, String(s), s == "self");
var l:Loud = new Loud();
var sum:* = l + 1;
var text:String = String(l);
var compared:Boolean = l < 2;
var joined:String = "" + l;
trace(sum, text, compared, joined, l.log.join(","));

var p:Person = new Person("ann");
var greet:Function = p.greet;
trace(greet(), greet("bob", 1, 2), greet.length, greet === p.greet, greet == new Person("ann").greet);
trace(greet.call(new Person("carl"), "dan"), greet.apply({name: "eve"}, ["fay"]), greet.apply(null));
var make:Function = Person.make;
trace(make("gil").greet(), make.call(null, "hal").name, typeof greet, greet is Function, String(greet));
var closures:Array = [p.greet, new Person("ivy").greet];
trace(closures[0](), closures[1]("jo"), closures.map(function (f:Function, ...rest):String { return f(); }).join(" / "));
p.greet2 = function ():String { return "dynamic " + this.name; };
trace(p.greet2(), p["greet"]("kim"));
var detached:Function = p.greet2;
trace(detached.call(new Person("lee")));
