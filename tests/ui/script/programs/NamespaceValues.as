package {
public class NamespaceValues {}
}

// Namespaces declared with URIs as values: ns::name and ns::[expr] reads, writes and calls through a
// Namespace held in a variable, namespace-qualified overrides reaching super, a namespace constant,
// use namespace, QName keys, and how Namespace and QName values compare.

namespace alpha = "urn:alpha";
namespace beta = "urn:beta";
namespace plain;

class Holder {
    public static const KIND:Namespace = alpha;
    alpha static var shared:String = "alpha shared";
    beta static var shared:String = "beta shared";
    alpha var slot:int = 1;
    beta var slot:int = 2;
    plain var slot:int = 3;
    alpha function run(x:int):String { return "alpha run " + x; }
    beta function run(x:int):String { return "beta run " + x; }
    alpha function get prop():String { return "alpha prop"; }
    alpha function set prop(v:String):void { trace("alpha set", v); }
    public function viaConst():String { return this.KIND::run(7); }
    public function useAlpha():String {
        use namespace alpha;
        return slot + " " + run(8) + " " + prop;
    }
}

class Sub extends Holder {
    override alpha function run(x:int):String { return "sub " + super.alpha::run(x) + " / " + super.beta::run(x); }
    override beta function run(x:int):String { return "sub beta " + x; }
}

function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}

var h:Holder = new Holder();
var o:* = h;
trace(h.alpha::slot, h.beta::slot, h.plain::slot, Holder.alpha::shared, Holder.beta::shared);
var which:Namespace = beta;
trace(o.which::slot, o.which::run(3), o.alpha::["sl" + "ot"], o.which::["run"](4));
o.which::["slot"] = 20;
o.alpha::slot += 5;
o.alpha::prop = "v";
trace(h.alpha::slot, h.beta::slot, o.alpha::prop, h.viaConst(), h.useAlpha());
trace(typeof plain, plain.uri == String(plain), plain.prefix, plain.uri == "");
var A:Namespace = alpha;
var B:Namespace = beta;
trace(A == new Namespace("urn:alpha"), A === new Namespace("urn:alpha"), A == new Namespace("x", "urn:alpha"), A == B, A === alpha);
trace(Holder.KIND, Holder.KIND.uri, Holder.KIND == A);
var s:Sub = new Sub();
var so:* = s;
trace(s.alpha::run(1), so.beta::run(2), so.which::run(3));
var m:Function = s.alpha::run;
trace(m(9), m == s.alpha::run);
var q:QName = new QName(alpha, "slot");
trace(q, q.uri, q.localName, o[q], q == new QName("urn:alpha", "slot"), q === new QName("urn:alpha", "slot"));
var qSame:* = new QName("urn:alpha", "slot");
var qPrefixed:* = new QName(new Namespace("pre", "urn:alpha"), "slot");
var qOtherName:* = new QName("urn:alpha", "slots");
var qOtherUri:* = new QName("urn:beta", "slot");
var qAnyA:* = new QName(null, "slot");
var qAnyB:* = new QName("*");
var qAnyC:* = new QName(null, "*");
var qEmpty:* = new QName("", "slot");
var qPlain:* = new QName("slot");
var qRows:Array = [[q, qSame], [q, qPrefixed], [q, qOtherName], [q, qOtherUri], [qAnyA, new QName(null, "slot")], [qAnyA, qEmpty],
                   [qEmpty, qPlain], [qAnyB, qAnyC], [q, "urn:alpha::slot"], [qPlain, "slot"], [q, q]];
var qEq:Array = [];
for each (var qr:Array in qRows) {
    qEq.push((qr[0] == qr[1] ? "T" : "F") + (qr[0] != qr[1] ? "T" : "F") + (qr[0] === qr[1] ? "T" : "F"));
}
trace("QName == != ===", qEq.join(" "));
if (q == qSame) trace("branch equal");
if (q != qOtherUri) trace("branch unequal");
trace([qSame, qOtherName].indexOf(q), [q].indexOf(q));
o[q] = 77;
trace(h.alpha::slot);
var nsText:Namespace = new Namespace("urn:beta");
trace(o.nsText::slot, o.nsText::run(5));
attempt("unknown ns read", function ():* { var n:Namespace = new Namespace("urn:none"); return o.n::slot; });
attempt("unknown ns call", function ():* { var n:Namespace = new Namespace("urn:none"); return o.n::run(1); });
attempt("unknown ns write", function ():* { var n:Namespace = new Namespace("urn:none"); o.n::slot = 1; return "wrote"; });
attempt("public name", function ():* { return o.slot; });
attempt("public call", function ():* { return o.run(1); });
attempt("in public", function ():* { return "slot" in o; });
attempt("hasOwnProperty", function ():* { return o.hasOwnProperty("slot"); });
var d:Object = {};
d.x = 1;
attempt("dynamic qualified write", function ():* { d.alpha::x = 2; return d.x; });
attempt("dynamic qualified read", function ():* { return d.alpha::x; });
attempt("dynamic runtime qualified", function ():* { return d[new QName(alpha, "x")]; });
trace(new Namespace("p", "urn:q").toString(), new Namespace("p", "urn:q").valueOf(), String(new QName(new Namespace("p", "urn:q"), "n")));
trace(typeof alpha, alpha is Namespace, Object(alpha) is Namespace, alpha instanceof Namespace);
