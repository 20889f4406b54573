package {
public native function decodeURI(uri:String = "undefined"):String;
}
