package {
public class PackageAccess {}
}
import helpers.access.Account;
import helpers.access.Auditor;
import helpers.access.vault;

// Members of a class in another package: public ones reached by name, internal ones only from
// that package's code, protected ones from subclasses, private ones from the class itself, and
// members in a namespace the package declares, reached by qualifying or opening it.
class Savings extends Account {
    public function readProtected():String { return pin + " " + this["pin"]; }
}

function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}

var account:Account = new Account();
var open:* = account;
var names:Array = ["owner", "branch", "pin", "balance", "key", "open", "audit", "missing"];
for each (var name:String in names) {
    attempt("outside " + name, function ():* { return open[name]; });
    attempt("inside " + name, function ():* { return account.byName(name); });
}
attempt("same package", function ():* { return Auditor.read(account); });
attempt("static inside", function ():* { return Account.peek(account, "balance"); });
attempt("subclass protected", function ():* { return new Savings().readProtected(); });
attempt("qualified", function ():* { return account.vault::key + " / " + account.vault::open(); });
attempt("namespace value", function ():* { var ns:Namespace = vault; return ns.uri + " " + open.ns::key; });
attempt("opened", function ():* {
    use namespace vault;
    return open.key + " / " + open.open();
});
attempt("in", function ():* { return ("owner" in open) + " " + ("branch" in open) + " " + ("key" in open) + " " + open.hasOwnProperty("key"); });
