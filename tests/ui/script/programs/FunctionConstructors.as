package {
public class FunctionConstructors {}
}

// new on a function makes an object that looks its missing names up on the function's prototype
// as it was at that moment; instanceof follows the same link.
var Point2:Function = function (x:Number, y:Number):void { this.x = x; this.y = y; };
Point2.prototype.sum = function ():Number { return this.x + this.y; };
Point2.prototype.kind = "point";
var p:* = new Point2(1, 2);
trace(p.x, p.y, p.sum(), p.kind, p.hasOwnProperty("kind"), "kind" in p, p instanceof Point2, p instanceof Object);
Point2.prototype.later = "added";
trace(p.later);
p.kind = "own";
trace(p.kind, Point2.prototype.kind, p.hasOwnProperty("kind"));

var Other:Function = function ():void {};
Other.prototype = {shared: 7};
var o:* = new Other();
trace(o.shared, o instanceof Other, o instanceof Point2, p instanceof Other);
Other.prototype = {shared: 8};
var o2:* = new Other();
trace(o.shared, o2.shared, o instanceof Other, o2 instanceof Other);
