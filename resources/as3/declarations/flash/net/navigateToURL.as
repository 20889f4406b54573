package flash.net {
public native function navigateToURL(request:*, window:String = null):void;
}
