package flash.net {
import flash.events.EventDispatcher;

public class SharedObject extends EventDispatcher {
    public native function SharedObject();
    public static native function getLocal(name:String, localPath:String = null, secure:Boolean = false):SharedObject;
    public static native function getRemote(name:String, remotePath:String = null, persistence:Object = false, secure:Boolean = false):SharedObject;
    public native function get client():Object;
    public native function set client(object:Object):void;
    public native function get data():Object;
    public native function set defaultObjectEncoding(version:uint):void;
    public native function set fps(updatesPerSecond:Number):void;
    public native function get objectEncoding():uint;
    public native function set objectEncoding(version:uint):void;
    public native function get size():uint;
    public native function clear():void;
    public native function close():void;
    public native function connect(myConnection:Object, params:String = null):void;
    public native function flush(minDiskSpace:int = 0):String;
    public native function send(... arguments):void;
    public native function setDirty(propertyName:String):void;
    public native function setProperty(propertyName:String, value:Object = null):void;
}
}
