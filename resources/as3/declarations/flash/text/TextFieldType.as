package flash.text {
public final class TextFieldType {
    public static const DYNAMIC:String;
    public static const INPUT:String;
}
}
