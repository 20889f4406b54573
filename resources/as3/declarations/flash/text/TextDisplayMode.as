package flash.text {
public final class TextDisplayMode {
    public static const CRT:String;
    public static const DEFAULT:String;
    public static const LCD:String;
}
}
