package {
public class ProxyRouting {}
}

import flash.utils.Proxy;
import flash.utils.flash_proxy;

// Every property operation on a Proxy reaches the subclass's flash_proxy handler of its name, and
// a subclass without that handler gets the error of Proxy's own member. The handlers keep their
// state outside the instance so that none of it is read back through the proxy itself.

var calls:Array = [];
var store:Object = {a: 1, b: 2};
var order:Array = ["a", "b"];

class Bare extends Proxy {}

class ReadOnly extends Proxy {
    override flash_proxy function getProperty(name:*):* { return "read " + name; }
}

class NamesOnly extends Proxy {
    override flash_proxy function nextNameIndex(index:int):int { return index < 1 ? index + 1 : 0; }
}

class Recorder extends Proxy {
    override flash_proxy function getProperty(name:*):* {
        calls.push("get " + name);
        return store[name];
    }
    override flash_proxy function setProperty(name:*, value:*):void {
        calls.push("set " + name + "=" + value);
        store[name] = value;
    }
    override flash_proxy function hasProperty(name:*):Boolean {
        calls.push("has " + name);
        return name in store;
    }
    override flash_proxy function deleteProperty(name:*):Boolean {
        calls.push("delete " + name);
        return delete store[name];
    }
    override flash_proxy function callProperty(name:*, ...rest):* {
        calls.push("call " + name + " " + rest.length + " [" + rest[0].join(",") + "]");
        return rest[0].length;
    }
    override flash_proxy function nextNameIndex(index:int):int {
        calls.push("index " + index);
        return index < order.length ? index + 1 : 0;
    }
    override flash_proxy function nextName(index:int):String { return order[index - 1]; }
    override flash_proxy function nextValue(index:int):* { return store[order[index - 1]]; }
}

// Members a subclass declares are its own, as on any object: only other names reach the handlers,
// so the handlers may keep their state in the instance.
class Keeper extends Proxy {
    private var data:Object = {};
    private var keys:Array = [];
    public var label:String = "keeper";
    public function get size():int { return keys.length; }
    public function describe():String { return label + " of " + keys.join("+"); }
    override flash_proxy function getProperty(name:*):* { return name in data ? data[name] : "no " + name; }
    override flash_proxy function setProperty(name:*, value:*):void { data[name] = value; keys.push(String(name)); }
    override flash_proxy function hasProperty(name:*):Boolean { return name in data; }
    override flash_proxy function deleteProperty(name:*):Boolean { return delete data[name]; }
    override flash_proxy function callProperty(name:*, ...rest):* { return "called " + name; }
}

class Thrower extends Proxy {
    override flash_proxy function getProperty(name:*):* { throw new RangeError("from handler", 7); }
}

function report(label:String, f:Function):void {
    try {
        f();
        trace(label, "no error");
    } catch (e:Error) {
        trace(label, e.errorID, e.name);
    }
}

var r:* = new Recorder();
trace("read", r.a, r["b"], r.missing);
r.c = 3;
r[4] = "four";
var index:int = 5;
r[index] = "five";
trace("has", "a" in r, "zz" in r, 4 in r);
trace("delete", delete r.a, delete r.a);
trace("call", r.run(1, "x", true), r.none());
calls.push("--");
var names:Array = [];
for (var k:String in r) names.push(k);
var values:Array = [];
for each (var v:* in r) values.push(v);
trace("enumerate", names.join(","), values.join(","));
trace("calls", calls.join("; "));

var bare:* = new Bare();
report("bare read", function ():void { trace(bare.x); });
report("bare write", function ():void { bare.x = 1; });
report("bare has", function ():void { trace("x" in bare); });
report("bare delete", function ():void { trace(delete bare.x); });
report("bare call", function ():void { bare.x(); });
report("bare for-in", function ():void { for (var n:String in bare) trace(n); });
report("bare for-each", function ():void { for each (var n:* in bare) trace(n); });
report("bare descendants", function ():void { trace(bare..x); });

var readOnly:* = new ReadOnly();
trace("read only", readOnly.anything);
report("read only write", function ():void { readOnly.x = 1; });
var namesOnly:* = new NamesOnly();
report("names only for-in", function ():void { for (var n:String in namesOnly) trace(n); });
report("names only for-each", function ():void { for each (var n:* in namesOnly) trace(n); });
report("handler throws", function ():void { var t:* = new Thrower(); trace(t.x); });

var keeper:* = new Keeper();
keeper.x = 1;
keeper.y = 2;
keeper.label = "box";
trace("declared", keeper.label, keeper.size, keeper.describe(), keeper.x, keeper.missing, keeper.other());
trace("declared tests", "label" in keeper, "x" in keeper, "z" in keeper, delete keeper.label, delete keeper.x, "x" in keeper);
