package {
public native function decodeURIComponent(uri:String = ""):String;
}
