package helpers.defs {
public class Ping {
    public static var A:int = Pong.B + 1;
    public static var seenByPong:String = Pong.C;
    trace("Ping body ran");
}
}
