package {
public class ConstructorProperties {}
}

// constructor read through the prototypes: every number (int and uint values too) reads Number's
// prototype, and a function's prototype names the function without listing it.
var small:* = 5;
var unsigned:* = uint(3);
var fraction:* = 1.5;
var text:* = "s";
var flag:* = true;
trace(small.constructor, unsigned.constructor, fraction.constructor, text.constructor, flag.constructor);
trace(Number.prototype.constructor, int.prototype.constructor, String.prototype.constructor);
Number.prototype.twice = function ():Number { return Number(this) * 2; };
trace(small.twice(), unsigned.twice(), fraction.twice());
trace(small.toLocaleString(), Number.prototype.toString.call(unsigned), Number.prototype.valueOf.call(small));

var f:Function = function ():void {};
trace(f.prototype.constructor == f, f.prototype.hasOwnProperty("constructor"),
      f.prototype.propertyIsEnumerable("constructor"));
function named():void {}
trace(named.prototype.constructor == named);
var listed:Array = [];
for (var k:String in f.prototype) listed.push(k);
trace(listed.length);
var made:* = new f();
trace(made.constructor == f, made.hasOwnProperty("constructor"));
