package vantorium.wqo {
import flash.events.Event;

public final class IMEEventEx extends Event {
    public static const SET_CURRENT_INPUT_LANGUAGE:String;
    public static const SET_SUPPORTED_LANGUAGES:String;
    public static const SET_SUPPORTED_IMENAMES:String;
    public static const SET_IMENAME:String;
    public static const SET_CURRENT_LANGUAGE:String;
    public static const REMOVE_STATUS_WINDOW:String;
    public static const DISPLAY_STATUS_WINDOW:String;
    public static const SET_CONVERSION_STATUS:String;
    public native function IMEEventEx(type:String, bubbles:Boolean = false, cancelable:Boolean = false);
    public var message:String;
}
}
