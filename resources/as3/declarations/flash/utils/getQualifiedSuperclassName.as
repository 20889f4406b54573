package flash.utils {
public native function getQualifiedSuperclassName(value:*):String;
}
