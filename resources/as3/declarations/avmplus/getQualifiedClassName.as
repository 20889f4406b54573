package avmplus {
public native function getQualifiedClassName(value:*):String;
}
