package {
public native function encodeURI(uri:String = ""):String;
}
