package flash.ui {
public final class MultitouchInputMode {
    public static const GESTURE:String;
    public static const NONE:String;
    public static const TOUCH_POINT:String;
}
}
