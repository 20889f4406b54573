package {
public dynamic class RegExp {
    public native function RegExp(pattern:* = undefined, flags:* = undefined);
    public native function get source():String;
    public native function get global():Boolean;
    public native function get ignoreCase():Boolean;
    public native function get multiline():Boolean;
    public native function get lastIndex():int;
    public native function set lastIndex(value:int):void;
    public native function get dotall():Boolean;
    public native function get extended():Boolean;
    AS3 native function exec(s:String):Object;
    AS3 native function test(s:String):Boolean;
}
}
