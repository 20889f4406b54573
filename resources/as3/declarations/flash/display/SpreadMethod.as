package flash.display {
public final class SpreadMethod {
    public static const PAD:String;
    public static const REFLECT:String;
    public static const REPEAT:String;
}
}
