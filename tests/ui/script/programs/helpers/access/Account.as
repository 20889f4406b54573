package helpers.access {
public class Account {
    public var owner:String = "owner";
    internal var branch:String = "branch";
    protected var pin:String = "pin";
    private var balance:int = 100;
    vault var key:String = "vault key";
    vault function open():String { return "opened with " + vault::key + " " + balance; }
    public function byName(name:String):* { return this[name]; }
    internal function audit():String { return "audit " + balance; }
    public static function peek(a:Account, name:String):* { return a[name]; }
}
}
