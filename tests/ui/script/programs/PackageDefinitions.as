package {
public class PackageDefinitions {}
}
import helpers.defs.LIMIT;
import helpers.defs.Ping;
import helpers.defs.Pong;
import helpers.defs.Table;
import helpers.defs.calls;
import helpers.defs.twice;
// Package-level functions, variables and constants of other scripts, used from classes and from
// this script; each script runs once, when one of its names is first looked up; class statics
// computed from other scripts' definitions, and two classes of other scripts whose statics read
// each other.
class User {
    public static const DOUBLE_LIMIT:int = LIMIT * 2;
    public static const FROM_TABLE:int = Table.SIZE + 100;
    public function run():String { return twice(5) + " " + calls + " " + LIMIT + " " + DOUBLE_LIMIT + " " + FROM_TABLE; }
    public static function viaClass():String { return "static " + twice(1); }
    public function callStatic():String { return User.viaClass() + " / " + viaClass(); }
}
trace("main starts");
trace(new User().run());
trace(new User().callStatic());
trace(Table.describe(), calls);
var f:Function = twice;
trace(f(100), f.length, calls);
calls = -1;
trace(twice(0), calls);
try {
    trace(Ping.A, Ping.seenByPong, Pong.C);
} catch (e:Error) {
    trace("Ping", e.name, e.errorID, Pong.B, Pong.C);
}
