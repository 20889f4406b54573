package {
public class StaticOrder {}
}
import flash.utils.getDefinitionByName;
import flash.utils.getQualifiedClassName;

// Static initialisers of classes that read each other's statics, a static and an instance member
// of one name, class constants computed from other classes, and lookups of user classes by name.
class Log {
    public static var lines:Array = [];
    public static function add(text:String):String { lines.push(text); return text; }
}
// Second is defined before First: its initialiser runs first and may not read First's statics;
// First's initialiser reads Second's finished statics; Second's getter reads First's later.
class Second {
    public static const BASE:int = 21;
    public static var name:String = Log.add("Second.name");
    public static function get fromFirst():String { return "saw " + First.value; }
}
class First {
    public static var value:String = Log.add("First.value");
    public static const DOUBLE:int = Second.BASE * 2;
    public static var fromSecond:String = Second.name + "/" + Log.add("First.fromSecond");
}
// Sooner's initialiser runs before Later's definition: until then the binding reads null.
class Sooner {
    public static var seen:* = Later;
    public static var kind:String = typeof Later;
    public static var failure:String = readLater();
    private static function readLater():String {
        try {
            return Later.value;
        } catch (e:Error) {
            return e.name + " " + e.errorID;
        }
        return "unreached";
    }
}
class Later {
    public static var value:String = "later";
}
class Twin {
    public static var label:String = "static label";
    public var label:String = "instance label";
    public static function describe():String { return "static describe " + label; }
    public function describe():String { return "instance describe " + label + " " + Twin.label; }
}
class Counter {
    public static var count:int;
    public static var total:Number;
    public static var names:Array;
    public static var nothing:Object;
    {
        count = 10;
        Log.add("Counter block");
    }
    public static const LIMIT:int = count + 5;
}

function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}

trace(Log.lines.join(" | "));
trace(First.value, First.DOUBLE, First.fromSecond, Second.BASE, Second.name, Second.fromFirst);
trace(Sooner.seen, Sooner.kind, Sooner.failure, Later.value, Sooner.seen == Later);
trace(Twin.label, new Twin().label, Twin.describe(), new Twin().describe());
var twin:* = new Twin();
var twinClass:* = Twin;
trace(twin.label, twinClass.label, twin["describe"](), twinClass["describe"]());
twin.label = "changed instance";
trace(twin.label, Twin.label);
trace(Counter.count, Counter.total, Counter.names, Counter.nothing, Counter.LIMIT);
trace(Log.lines.join(" | "));

attempt("by name", function ():* { return getQualifiedClassName(StaticOrder) + " " + (getDefinitionByName(getQualifiedClassName(StaticOrder)) === StaticOrder); });
attempt("instance by name", function ():* { return getDefinitionByName(getQualifiedClassName(new StaticOrder())); });
