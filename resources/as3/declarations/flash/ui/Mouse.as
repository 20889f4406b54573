package flash.ui {
public final class Mouse {
    public static native function get cursor():String;
    public static native function set cursor(value:String):void;
    public static native function hide():void;
    public static native function show():void;
}
}
