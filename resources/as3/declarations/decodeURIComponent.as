package {
public native function decodeURIComponent(uri:String = "undefined"):String;
}
