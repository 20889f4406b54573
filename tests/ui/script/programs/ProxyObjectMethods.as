package {
public class ProxyObjectMethods {}
}

import flash.utils.Proxy;
import flash.utils.flash_proxy;

// Calls of names a Proxy subclass does not declare reach its callProperty handler even where
// Object's prototype or Proxy itself has a method of that name (toString, hasOwnProperty, the
// handlers' own names), and conversions to text and number call it too. Without the handler
// each of these raises Error 2090; a member the subclass declares is still its own.

class Calls extends Proxy {
    public function own():String { return "own method"; }
    override flash_proxy function callProperty(name:*, ...rest):* { return "call " + name + " " + rest[0].length; }
    override flash_proxy function getProperty(name:*):* { return "get " + name; }
}
class Bare extends Proxy {}

function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}

var p:* = new Calls();
attempt("toString", function ():* { return p.toString(); });
attempt("hasOwnProperty", function ():* { return p.hasOwnProperty("x"); });
attempt("valueOf", function ():* { return p.valueOf(1, 2); });
attempt("propertyIsEnumerable", function ():* { return p.propertyIsEnumerable("y"); });
attempt("handler names", function ():* { return p.getProperty("z") + ", " + p.callProperty(); });
attempt("constructor", function ():* { return p.constructor; });
attempt("read toString", function ():* { return p.toString; });
attempt("String", function ():* { return String(p); });
attempt("concatenated", function ():* { return "" + p; });
attempt("declared", function ():* { return p.own(); });
var typed:Calls = new Calls();
attempt("typed", function ():* { return typed.toString() + ", " + typed.own(); });

var bare:* = new Bare();
attempt("bare toString", function ():* { return bare.toString(); });
attempt("bare handler name", function ():* { return bare.getProperty("x"); });
attempt("bare String", function ():* { return String(bare); });
attempt("bare is", function ():* { return (bare is Proxy) + " " + typeof bare; });
