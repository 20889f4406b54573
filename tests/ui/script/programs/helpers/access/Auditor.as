package helpers.access {
// Code of the same package sees internal members.
public class Auditor {
    public static function read(a:Account):String { return a.branch + " " + a.audit() + " " + a["branch"]; }
}
}
