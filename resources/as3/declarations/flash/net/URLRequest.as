package flash.net {
public final class URLRequest {
    public native function URLRequest(url:String = null);
    public native function get data():Object;
    public native function set data(value:Object):void;
    public native function get url():String;
    public native function set url(value:String):void;
}
}
