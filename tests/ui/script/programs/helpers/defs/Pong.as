package helpers.defs {
public class Pong {
    public static var B:int = 10;
    public static var C:String = readPing();
    trace("Pong body ran");
    // Ping is being defined while this runs: its binding is still empty.
    private static function readPing():String {
        try {
            return "Ping.A " + Ping.A;
        } catch (e:Error) {
            return e.name + " " + e.errorID;
        }
        return "";
    }
}
}
