package helpers {
public class Registry {
    public static var entries:Array = [];

    public static function add(s:String):int {
        entries.push(s);
        return entries.length;
    }
}
}
import helpers.Registry;

// The script initialiser of this file: it must run exactly once, before the first use of Registry.
trace("registry script runs");
Registry.add("from init");
