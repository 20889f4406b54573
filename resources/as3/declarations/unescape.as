package {
public native function unescape(s:String = "undefined"):String;
}
