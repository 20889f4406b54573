package {
public class DictionarySubclass {}
}

import flash.utils.Dictionary;

// A Dictionary subclass keeps its declared members (private ones too) apart from its entries:
// its methods read and write them, a write through an untyped reference reaches the member, and
// for-in lists the entries alone. Object keys are found by identity without being turned into
// text, so their toString never runs.

class Counted extends Dictionary {
    private var total:int = 0;
    public var label:String = "counted";
    public function add(key:*, value:int):void {
        this[key] = value;
        total += value;
    }
    public function get sum():int { return total; }
    public function describe():String { return label + " " + total; }
}

var log:Array = [];
class Loud {
    public function toString():String {
        log.push("toString");
        return "loud";
    }
}

function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}

var c:Counted = new Counted();
attempt("add", function ():* { c.add("a", 2); c.add("b", 3); return c.sum; });
var loose:* = c;
loose.label = "renamed";
c["free"] = 1;
var keys:Array = [];
for (var k:* in c) keys.push(k);
keys.sort();
attempt("members", function ():* { return [c.describe(), loose.label, c.label, loose.sum, c["a"], "label" in c, "total" in c].join(" "); });
trace("entries", keys.join(","));
attempt("read-only member", function ():* { loose.sum = 9; return c.sum; });
attempt("delete member", function ():* { return delete loose.label + " " + c.label; });

var d:Dictionary = new Dictionary();
var key:Loud = new Loud();
var other:Loud = new Loud();
trace("missing", d[key], key in d, delete d[key]);
d[key] = 1;
trace("stored", d[key], key in d, d[other], other in d, delete d[key], key in d);
trace("text conversions", log.length);
