package {
public dynamic class Error {
    public var message:String;
    public var name:String;
    public native function Error(message:* = "", id:* = 0);
    public static native function getErrorMessage(index:int):String;
    public static native function throwError(type:Class, index:uint, ... rest):*;
    public native function get errorID():int;
    public native function getStackTrace():String;
}
}
