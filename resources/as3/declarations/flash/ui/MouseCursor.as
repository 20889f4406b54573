package flash.ui {
public final class MouseCursor {
    public static const ARROW:String;
    public static const AUTO:String;
    public static const BUTTON:String;
    public static const HAND:String;
    public static const IBEAM:String;
}
}
