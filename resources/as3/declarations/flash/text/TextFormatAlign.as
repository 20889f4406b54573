package flash.text {
public final class TextFormatAlign {
    public static const CENTER:String;
    public static const JUSTIFY:String;
    public static const LEFT:String;
    public static const RIGHT:String;
}
}
