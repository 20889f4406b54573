// mxmlc-flags: -strict=false
package {
public class StaticMethodThis {}
}

// A static method's this is its class, however the method is reached: called on the class,
// taken out as a closure and called later, or passed to call and apply. The class read there
// is the same value the class name gives.

class Counter {
    public static var count:int = 0;
    public static function self():Class { return Counter; }
    public static function bump():int { return ++count; }
    public static function make():Counter { return new Counter(); }
}

var direct:* = Counter.self();
var taken:Function = Counter.self;
var late:* = taken();
var held:Object = {f: Counter.self};
var fromObject:* = held.f();
var called:* = taken.call(null);
var applied:* = taken.apply({}, []);

var values:Array = [["direct", direct], ["closure", late], ["held in an object", fromObject],
                    ["call", called], ["apply", applied]];
for each (var row:Array in values)
    trace(row[0], row[1] === Counter, row[1] == Counter, row[1] is Class, String(row[1]));

// The closures keep working on the class itself.
var bump:Function = Counter.bump;
bump();
bump();
trace("count", Counter.count, bump === Counter.bump);
var make:Function = Counter.make;
trace("made", make() is Counter);

// Strict comparisons of the values two closures give, and a dictionary keyed by them.
var other:Function = Counter.self;
trace("same class", taken() === other(), taken() === Counter.self());
var keys:Array = [direct, late, fromObject];
var distinct:Array = [];
for each (var key:* in keys) if (distinct.indexOf(key) < 0) distinct.push(key);
trace("distinct", distinct.length);
