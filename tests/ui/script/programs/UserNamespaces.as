package {
public class UserNamespaces {}
}

// User namespaces on methods, variables and accessors: one name defined in several namespaces,
// members reached through ns::name, a Namespace held in a variable, use namespace, and the
// access namespaces (public, protected, internal, private) seen from subclasses, other classes
// and lookups by a name string.
namespace english = "http://example.com/en";
namespace french = "http://example.com/fr";

class Greeter {
    english function hello():String { return "hello"; }
    french function hello():String { return "bonjour"; }
    public function hello():String { return "hi"; }
    english var word:String = "yes";
    french var word:String = "oui";
    english function get count():int { return 1; }
    french function get count():int { return 2; }
    public function all():String { return [this.english::hello(), this.french::hello(), hello(), this.english::word, this.french::word].join(" "); }
    public function pick(ns:Namespace):String { return ns::hello() + " " + this.ns::word; }
}

class Polite extends Greeter {
    override english function hello():String { return "good day"; }
    public function both():String { return this.english::hello() + " / " + super.english::hello() + " / " + this.french::hello(); }
}

class Parent {
    public var pub:String = "pub";
    protected var prot:String = "prot";
    internal var intern:String = "intern";
    private var priv:String = "priv";
    public function fromParent():String { return [pub, prot, intern, priv].join(","); }
    public function parentByName(name:String):* { return this[name]; }
    protected function hidden():String { return "hidden"; }
}

class Child extends Parent {
    private var priv:String = "child priv";
    public function fromChild():String { return [pub, prot, intern, priv, hidden()].join(","); }
    public function childByName(name:String):* { return this[name]; }
}

class Outsider {
    public function look(c:Child, name:String):* { return c[name]; }
}

function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}

var g:Greeter = new Greeter();
trace(g.all());
trace(g.english::hello(), g.french::hello(), g.hello(), g.english::word, g.french::word, g.english::count, g.french::count);
var ns:Namespace = french;
trace(g.ns::hello(), g.ns::word, g.pick(english), g.pick(french));
g.english::word = "ja";
g.ns::word = "si";
trace(g.english::word, g.french::word);
trace(english, french.uri, english.prefix, String(english), "" + ns, typeof english, english is Namespace);
var en:Namespace = english;
trace(en == ns, en == new Namespace("http://example.com/en"), ns == french, en == new Namespace("p", "http://example.com/en"));
var p:Polite = new Polite();
trace(p.both(), p.pick(english), p.english::hello());
var open:* = p;
attempt("by string", function ():* { return open["hello"](); });
attempt("missing namespace member", function ():* { return open["word"]; });
attempt("qualified runtime", function ():* { return open.english::["word"]; });

function opened():String {
    use namespace french;
    return open.word + " " + open.count;
}
attempt("use namespace", opened);

var child:Child = new Child();
trace(child.fromParent());
trace(child.fromChild());
var names:Array = ["pub", "prot", "intern", "priv", "hidden", "missing"];
for each (var name:String in names) {
    attempt("child " + name, function ():* { return child.childByName(name); });
    attempt("parent " + name, function ():* { return child.parentByName(name); });
    // An unrelated class asks only for names outside the protected namespaces.
    if (name != "prot" && name != "hidden") {
        attempt("outsider " + name, function ():* { return new Outsider().look(child, name); });
    }
    attempt("top level " + name, function ():* { var o:* = child; return o[name]; });
}
