package {
public class QualifiedDynamicNames {}
}

// Dynamic properties are public: a name qualified by a user namespace reads, writes and calls
// only what the class declares in that namespace, never a dynamic property of the same local
// name, on plain objects and on instances of dynamic classes.
namespace en = "urn:en";

dynamic class Bag {
    en var declared:String = "en declared";
}

function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}

var plain:Object = {x: "public x", f: function ():String { return "public f"; }};
var bag:Bag = new Bag();
var open:* = bag;
open.x = "bag x";
open.declared = "public declared";
open.f = function ():String { return "bag f"; };
var ns:Namespace = en;

attempt("plain public", function ():* { return plain.x; });
attempt("plain qualified", function ():* { return plain.en::x; });
attempt("plain runtime qualified", function ():* { return plain.ns::x; });
attempt("plain qualified name string", function ():* { return plain.en::["x"]; });
attempt("plain qualified call", function ():* { return plain.en::f(); });
attempt("plain qualified write", function ():* { plain.en::x = "changed"; return plain.x; });
attempt("plain after", function ():* { return plain.x; });
attempt("bag public", function ():* { return open.x + " / " + open.declared; });
attempt("bag qualified declared", function ():* { return bag.en::declared; });
attempt("bag qualified dynamic", function ():* { return open.en::x; });
attempt("bag qualified call", function ():* { return open.en::f(); });
attempt("bag qualified write declared", function ():* { bag.en::declared = "en changed"; return bag.en::declared + " / " + open.declared; });
attempt("bag qualified write dynamic", function ():* { open.en::x = "changed"; return open.x; });
attempt("bag in", function ():* { return ("x" in open) + " " + ("declared" in open) + " " + open.hasOwnProperty("declared"); });
