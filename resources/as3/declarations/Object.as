package {
public dynamic class Object {
    public native function Object();
    AS3 native function isPrototypeOf(value:*):Boolean;
    AS3 native function hasOwnProperty(name:*):Boolean;
    AS3 native function propertyIsEnumerable(name:* = undefined, ... rest):Boolean;
}
}
