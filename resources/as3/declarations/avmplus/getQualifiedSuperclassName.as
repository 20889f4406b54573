package avmplus {
public native function getQualifiedSuperclassName(value:*):String;
}
