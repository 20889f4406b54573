package {
public native function unescape(s:* = undefined):String;
}
