package avmplus {
public native function describeType(value:*):Object;
}
