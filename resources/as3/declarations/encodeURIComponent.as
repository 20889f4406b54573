package {
public native function encodeURIComponent(uri:String = ""):String;
}
