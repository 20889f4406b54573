package flash.text {
public final class TextFieldAutoSize {
    public static const CENTER:String;
    public static const LEFT:String;
    public static const NONE:String;
    public static const RIGHT:String;
}
}
