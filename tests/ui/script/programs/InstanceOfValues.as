package {
public class InstanceOfValues {}
}

// instanceof on primitive values: int, uint and Number values all have Number's prototype chain,
// however the VM stores them, so only Number and Object are found on it.
var small:int = 5;
var large:uint = 3000000000;
var whole:Number = 6;
var half:Number = 6.5;
var stored:Array = [small, large, whole, half, small * 2, half * 2];
for each (var v:* in stored) {
    trace(v, v instanceof Number, v instanceof int, v instanceof uint, v instanceof Object, v is Number, v is int);
}
var asNumber:Function = function():void {};
asNumber.prototype = Number.prototype;
var asInt:Function = function():void {};
asInt.prototype = int.prototype;
trace(small instanceof asNumber, half instanceof asNumber, small instanceof asInt, large instanceof asInt);
trace(true instanceof Boolean, "s" instanceof String, "s" instanceof Object, true instanceof Number);
