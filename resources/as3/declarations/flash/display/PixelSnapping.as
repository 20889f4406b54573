package flash.display {
public final class PixelSnapping {
    public static const ALWAYS:String;
    public static const AUTO:String;
    public static const NEVER:String;
}
}
