package {
public dynamic class Function {
    public var prototype:Object;
    AS3 native function apply(thisArg:* = undefined, argArray:* = undefined):*;
    AS3 native function call(thisArg:* = undefined, ... args):*;
    public native function get length():int;
}
}
