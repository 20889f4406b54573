package flash.events {
public final class StageOrientation {
    public static const DEFAULT:String;
    public static const ROTATED_LEFT:String;
    public static const ROTATED_RIGHT:String;
    public static const UNKNOWN:String;
    public static const UPSIDE_DOWN:String;
}
}
