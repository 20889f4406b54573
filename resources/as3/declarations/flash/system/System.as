package flash.system {
public final class System {
    public static var useCodePage:Boolean;
    public static native function get ime():IME;
    public static native function get totalMemory():uint;
    public static native function exit(code:uint):void;
    public static native function gc():void;
    public static native function pause():void;
    public static native function resume():void;
    public static native function setClipboard(string:String):void;
}
}
