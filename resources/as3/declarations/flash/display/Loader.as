package flash.display {
import flash.net.URLRequest;
import flash.system.LoaderContext;
import flash.utils.ByteArray;

public class Loader extends DisplayObjectContainer {
    public native function Loader();
    public native function get content():DisplayObject;
    public native function get contentLoaderInfo():LoaderInfo;
    public native function close():void;
    public native function load(request:URLRequest, context:LoaderContext = null):void;
    public native function loadBytes(bytes:ByteArray, context:LoaderContext = null):void;
    public native function unload():void;
    public native function unloadAndStop(gc:Boolean = true):void;
}
}
