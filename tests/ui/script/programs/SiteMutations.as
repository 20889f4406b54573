package {
public class SiteMutations {}
}
// One read, write or call site met again after what it reached has changed: prototype members
// shadowed and restored, receivers of other classes, globals defined later, methods replaced on
// prototypes, getters overridden below, and vectors and arrays swapped under a typed site.
class Base {
    public var field:String = "base field";
    public function who():String { return "Base.who"; }
    public function get kind():String { return "base kind"; }
}
class Derived extends Base {
    override public function who():String { return "Derived.who>" + super.who(); }
    override public function get kind():String { return "derived kind"; }
}
dynamic class Open {
    public var fixed:int = 1;
}
interface Speaker { function speak():String; }
class Dog implements Speaker { public function speak():String { return "woof"; } }
class Cat implements Speaker { public function speak():String { return "meow"; } public var extra:int = 9; }

function readTag(o:*):String { return String(o.tag); }
function callWho(b:Base):String { return b.who() + "/" + b.kind + "/" + b.field; }
function callAny(o:*):String { return o.who(); }
function speakAll(s:Speaker):String { return s.speak(); }
function readFixed(o:Open):String { return o.fixed + "," + o.dyn; }
function lengthOf(o:*):* { return o.length; }
function indexOf(o:*, i:int):* { return o[i]; }

var proto:Object = {tag: "from prototype"};
var Maker:Function = function ():void {};
Maker.prototype = proto;
var made:* = new Maker();
var rows:Array = [];
for (var i:int = 0; i < 6; i++) {
    if (i == 1) made.tag = "own";
    if (i == 2) delete made.tag;
    if (i == 3) proto.tag = "changed prototype";
    if (i == 4) delete proto.tag;
    if (i == 5) Object.prototype.tag = "from Object";
    rows.push(readTag(made));
}
delete Object.prototype.tag;
trace("prototype chain", rows.join(" | "));

rows = [];
var receivers:Array = [new Base(), new Derived(), new Base(), new Derived()];
for each (var b:Base in receivers) rows.push(callWho(b));
trace("typed site", rows.join(" | "));

rows = [];
var anyReceivers:Array = [new Base(), new Derived(), {who: function ():String { return "object.who"; }}, new Derived()];
for each (var r:* in anyReceivers) rows.push(callAny(r));
trace("untyped site", rows.join(" | "));

rows = [];
for each (var s:Speaker in [new Dog(), new Cat(), new Dog()]) rows.push(speakAll(s));
trace("interface site", rows.join(" | "));

rows = [];
var open:Open = new Open();
for (i = 0; i < 4; i++) {
    if (i == 1) open.dyn = "dynamic";
    if (i == 2) open.fixed = 5;
    if (i == 3) delete open.dyn;
    rows.push(readFixed(open));
}
trace("dynamic class", rows.join(" | "));

rows = [];
var things:Array = ["text", [1, 2, 3], new <int>[4, 5], {length: "own"}, new Vector.<String>(7), "", [], null];
for each (var t:* in things) {
    try {
        rows.push(lengthOf(t) + ":" + indexOf(t, 1));
    } catch (e:Error) {
        rows.push(e.name + " " + e.errorID);
    }
}
trace("length site", rows.join(" | "));

rows = [];
var holder:Object = {};
for (i = 0; i < 4; i++) {
    if (i == 1) holder.method = function ():String { return "first"; };
    if (i == 2) holder.method = function ():String { return "second"; };
    if (i == 3) holder.method = "not callable";
    try {
        rows.push(holder.method());
    } catch (e:Error) {
        rows.push(e.name + " " + e.errorID);
    }
}
trace("replaced method", rows.join(" | "));

rows = [];
var Proto:Function = function ():void {};
var p:* = new Proto();
for (i = 0; i < 4; i++) {
    if (i == 1) Proto.prototype.greet = function ():String { return "proto greet " + (this === p); };
    if (i == 2) p.greet = function ():String { return "own greet"; };
    if (i == 3) delete p.greet;
    try {
        rows.push(p.greet());
    } catch (e:Error) {
        rows.push(e.name + " " + e.errorID);
    }
}
trace("prototype method", rows.join(" | "));

rows = [];
function laterGlobal():String {
    try {
        return String(this["defined" + "Later"]);
    } catch (e:Error) {
        return e.name;
    }
    return "";
}
rows.push(laterGlobal());
var definedLater:String = "now set";
rows.push(laterGlobal());
trace("global", rows.join(" | "));

rows = [];
var store:Array = [];
var numbers:Vector.<Number> = new <Number>[1.5, 2.5];
for (i = 0; i < 3; i++) {
    var target:* = i == 1 ? numbers : store;
    target[0] = "7";
    target[1] = 3.25;
    rows.push(typeof target[0] + " " + target[0] + " " + target[1]);
}
trace("element site", rows.join(" | "));
