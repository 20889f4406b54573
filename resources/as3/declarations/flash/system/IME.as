package flash.system {
import flash.events.EventDispatcher;
public final class IME extends EventDispatcher {
    public static native function get conversionMode():String;
    public static native function set conversionMode(mode:String):void;
    public static native function get enabled():Boolean;
    public static native function set enabled(enabled:Boolean):void;
    public static native function doConversion():void;
    public static native function setCompositionString(composition:String):void;
}
}
