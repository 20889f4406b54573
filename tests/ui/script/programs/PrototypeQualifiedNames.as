package {
public class PrototypeQualifiedNames {}
}

// Prototypes hold public names only: a name qualified by a user namespace (ns::x) does not find
// what a prototype holds under the same local name, on instances of sealed and dynamic classes,
// plain objects, objects made by new on a function and primitive values; opening the namespace
// with use namespace keeps the public name in the lookup.
namespace en = "urn:en";

class Sealed {
    en var declared:String = "en declared";
}
dynamic class Open {}

function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}

Sealed.prototype.x = "sealed proto x";
Sealed.prototype.f = function ():String { return "sealed proto f"; };
Open.prototype.x = "open proto x";
Open.prototype.f = function ():String { return "open proto f"; };
Object.prototype.shared = "object proto";
function Made():void {}
Made.prototype.x = "made proto x";

var sealed:* = new Sealed();
var open:* = new Open();
var plain:Object = {};
var made:* = new Made();
var text:* = "abc";
var ns:Namespace = en;

attempt("sealed public", function ():* { return sealed.x + " / " + sealed.f() + " / " + sealed.shared; });
attempt("sealed qualified", function ():* { return sealed.en::x; });
attempt("sealed runtime qualified", function ():* { return sealed.ns::x; });
attempt("sealed qualified name string", function ():* { return sealed.en::["x"]; });
attempt("sealed qualified object proto", function ():* { return sealed.en::shared; });
attempt("sealed qualified declared", function ():* { return sealed.en::declared; });
attempt("sealed qualified call", function ():* { return sealed.en::f(); });
attempt("open public", function ():* { return open.x + " / " + open.f() + " / " + open.shared; });
attempt("open qualified", function ():* { return open.en::x; });
attempt("open runtime qualified", function ():* { return open.ns::x; });
attempt("open qualified object proto", function ():* { return open.en::shared; });
attempt("open qualified call", function ():* { return open.en::f(); });
attempt("plain qualified object proto", function ():* { return plain.en::shared + " / " + plain.shared; });
attempt("plain qualified call of a proto function", function ():* { return plain.en::toString(); });
attempt("made public", function ():* { return made.x + " / " + made.shared; });
attempt("made qualified", function ():* { return made.en::x + " / " + made.en::shared; });
attempt("primitive qualified", function ():* { return text.en::shared + " / " + text.shared; });

function opened():String {
    use namespace en;
    return sealed.x + " / " + sealed.declared + " / " + open.x + " / " + plain.shared;
}
attempt("use namespace", opened);
delete Object.prototype.shared;
