package {
public native function isXMLName(str:* = undefined):Boolean;
}
