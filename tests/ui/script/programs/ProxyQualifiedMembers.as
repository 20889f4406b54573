package {
public class ProxyQualifiedMembers {}
}

import flash.utils.Proxy;
import flash.utils.flash_proxy;

// Names in the flash_proxy namespace that a class declares or inherits are members like any
// other: reads and calls of them find the method itself, never the getProperty or callProperty
// handler, and a super access in that namespace reaches the base class's method, Proxy's own ones
// raising their errors. Public names still go through the handlers.

class Handlers extends Proxy {
    override flash_proxy function getProperty(name:*):* { return "get " + name; }
    override flash_proxy function callProperty(name:*, ...rest):* { return "call " + name + " " + rest.length; }
    override flash_proxy function hasProperty(name:*):Boolean { return name == "yes"; }
    override flash_proxy function deleteProperty(name:*):Boolean { return true; }
    flash_proxy function extra(n:int):String { return "extra " + n; }
}
class Inherits extends Handlers {}
class Bare extends Proxy {}

// Overrides that hand over to the base class's handler in the flash_proxy namespace.
class Layered extends Handlers {
    override flash_proxy function getProperty(name:*):* { return "layered " + super.flash_proxy::getProperty(name); }
    override flash_proxy function callProperty(name:*, ...rest):* {
        var base:Function = super.flash_proxy::callProperty;
        return "layered " + super.flash_proxy::callProperty(name, 1, 2) + " / " + base(name);
    }
}
class ToProxy extends Proxy {
    override flash_proxy function getProperty(name:*):* {
        try {
            return super.flash_proxy::getProperty(name);
        } catch (e:Error) {
            return "base get " + e.errorID;
        }
    }
    override flash_proxy function callProperty(name:*, ...rest):* {
        try {
            return super.flash_proxy::callProperty(name);
        } catch (e:Error) {
            return "base call " + e.errorID;
        }
    }
    override flash_proxy function hasProperty(name:*):Boolean {
        try {
            return super.flash_proxy::hasProperty(name);
        } catch (e:Error) {
            trace("base has", e.errorID);
        }
        return false;
    }
    override flash_proxy function setProperty(name:*, value:*):void {
        try {
            super.flash_proxy::setProperty(name, value);
        } catch (e:Error) {
            trace("base set", e.errorID);
        }
    }
    override flash_proxy function deleteProperty(name:*):Boolean {
        try {
            return super.flash_proxy::deleteProperty(name);
        } catch (e:Error) {
            trace("base delete", e.errorID);
        }
        return false;
    }
    override flash_proxy function nextNameIndex(index:int):int {
        try {
            return super.flash_proxy::nextNameIndex(index);
        } catch (e:Error) {
            trace("base next index", e.errorID);
        }
        return 0;
    }
}

function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}

var p:* = new Handlers();
attempt("call", function ():* { return p.flash_proxy::callProperty("x", 1, 2); });
attempt("call get", function ():* { return p.flash_proxy::getProperty("y"); });
attempt("call own", function ():* { return p.flash_proxy::extra(4); });
attempt("read", function ():* { var f:Function = p.flash_proxy::callProperty; return f("z"); });
attempt("read own", function ():* { return typeof p.flash_proxy::extra; });
attempt("delete", function ():* { return delete p.flash_proxy::getProperty; });
attempt("after delete", function ():* { return p.flash_proxy::getProperty("w"); });
attempt("public", function ():* { return p.x + ", " + p.callProperty("a") + ", " + ("yes" in p) + ", " + delete p.y; });
var typed:Handlers = new Handlers();
attempt("typed", function ():* { return typed.flash_proxy::callProperty("t") + ", " + typed.flash_proxy::extra(5); });

var i:* = new Inherits();
attempt("inherited", function ():* { return i.flash_proxy::callProperty("q") + ", " + i.flash_proxy::extra(6); });

var bare:* = new Bare();
attempt("bare get", function ():* { return bare.flash_proxy::getProperty("x"); });
attempt("bare call", function ():* { return bare.flash_proxy::callProperty("x"); });
attempt("bare has", function ():* { return bare.flash_proxy::hasProperty("x"); });
attempt("bare next index", function ():* { return bare.flash_proxy::nextNameIndex(0); });
attempt("bare read", function ():* { return typeof bare.flash_proxy::nextName; });
attempt("bare public", function ():* { return bare.x; });

var layered:* = new Layered();
attempt("super", function ():* { return layered.a + ", " + layered.b(); });
var toProxy:* = new ToProxy();
attempt("super base", function ():* { return toProxy.a + ", " + toProxy.b(); });
attempt("super base has", function ():* { return "a" in toProxy; });
attempt("super base set", function ():* { toProxy.a = 1; return "set"; });
attempt("super base delete", function ():* { return delete toProxy.a; });
attempt("super base for-in", function ():* { var n:int = 0; for (var k:* in toProxy) ++n; return n; });
