package {
public native function decodeURI(uri:String = ""):String;
}
