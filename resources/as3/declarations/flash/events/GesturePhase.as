package flash.events {
public final class GesturePhase {
    public static const ALL:String;
    public static const BEGIN:String;
    public static const END:String;
    public static const UPDATE:String;
}
}
