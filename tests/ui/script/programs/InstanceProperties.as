package {
public class InstanceProperties {}
}

// What in, hasOwnProperty, propertyIsEnumerable, delete and the for-in and for-each loops see on
// instances of sealed and dynamic classes: declared variables, constants, methods, accessors,
// statics, non-public members, dynamic properties and names their prototype holds.
class Sealed {
    public var field:int = 1;
    public const KONST:String = "k";
    public static var shared:int = 2;
    private var secret:int = 3;
    public function method():void {}
    public function get reader():int { return 4; }
    public function set writer(v:int):void {}
}
dynamic class Open {
    public var field:int = 1;
    public function method():void {}
    public function get reader():int { return 4; }
}
dynamic class OpenChild extends Open {
    public var childField:String = "c";
}

function sortedKeys(o:*):String {
    var keys:Array = [];
    for (var k:String in o) keys.push(k);
    keys.sort();
    return "[" + keys.join(",") + "]";
}
function sortedValues(o:*):String {
    var values:Array = [];
    for each (var v:* in o) values.push(String(v));
    values.sort();
    return "[" + values.join(",") + "]";
}
function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}

Sealed.prototype.fromPrototype = "proto";
Open.prototype.fromPrototype = "proto";
var sealed:* = new Sealed();
var open:* = new Open();
var child:* = new OpenChild();
open.dyn = "d";
open[5] = "five";
child.extra = "x";

var names:Array = ["field", "KONST", "shared", "secret", "method", "reader", "writer", "fromPrototype", "dyn", "5",
                   "toString", "constructor", "childField", "extra", "missing"];
for each (var name:String in names) {
    trace(name, name in sealed, sealed.hasOwnProperty(name), sealed.propertyIsEnumerable(name),
          name in open, open.hasOwnProperty(name), open.propertyIsEnumerable(name),
          name in child, child.hasOwnProperty(name), child.propertyIsEnumerable(name));
}
trace(5 in open, open.hasOwnProperty(5), open.propertyIsEnumerable(5));
trace(sortedKeys(sealed), sortedValues(sealed), sortedKeys(open), sortedValues(open), sortedKeys(child), sortedValues(child));

attempt("sealed add", function ():* { sealed.added = 1; return sealed.added; });
attempt("sealed add by name", function ():* { sealed["added"] = 1; return "added"; });
attempt("sealed add index", function ():* { sealed[0] = 1; return "added"; });
attempt("sealed read missing", function ():* { return sealed.missing; });
attempt("sealed read prototype", function ():* { return sealed.fromPrototype; });
attempt("sealed write prototype name", function ():* { sealed.fromPrototype = "own"; return sealed.fromPrototype; });
attempt("sealed delete field", function ():* { return delete sealed.field; });
attempt("sealed delete missing", function ():* { return delete sealed.missing; });
attempt("sealed call missing", function ():* { return sealed.missing(); });
attempt("open read missing", function ():* { return open.missing; });
attempt("open call missing", function ():* { return open.missing(); });
attempt("open call field", function ():* { return open.field(); });
attempt("open delete field", function ():* { return delete open.field; });
attempt("open delete dynamic", function ():* { return (delete open.dyn) + " " + open.dyn + " " + ("dyn" in open); });
attempt("open write prototype name", function ():* { open.fromPrototype = "own"; return open.fromPrototype + " " + open.hasOwnProperty("fromPrototype") + " " + Open.prototype.fromPrototype; });
attempt("open shadow then delete", function ():* { delete open.fromPrototype; return open.fromPrototype; });
attempt("hidden property", function ():* {
    child.setPropertyIsEnumerable("extra", false);
    return sortedKeys(child) + " " + child.propertyIsEnumerable("extra") + " " + child.extra;
});
attempt("hide declared", function ():* { child.setPropertyIsEnumerable("childField", false); return "hidden"; });
attempt("method closure kept", function ():* { var m:Function = open.method; return m === open.method; });
