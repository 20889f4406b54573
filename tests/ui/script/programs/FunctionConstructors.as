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

// for-in and for-each list the object's own names first, then those of the function's prototype
// (and of what that prototype was itself made from), a shadowed name once.
function sortedNames(o:*):String {
    var all:Array = [];
    for (var k:String in o) all.push(k);
    all.sort();
    return all.join(",");
}
function sortedValues(o:*):String {
    var all:Array = [];
    for each (var v:* in o) all.push(v);
    all.sort();
    return all.join(",");
}
var Shape3:Function = function ():void { this.own = "o"; };
Shape3.prototype.shared = "s";
Shape3.prototype.kind = "shape";
var s3:* = new Shape3();
var firstName:String;
for (firstName in s3) break;
trace(sortedNames(s3), sortedValues(s3), firstName);
s3.kind = "mine";
trace(sortedNames(s3), sortedValues(s3));
var Circle3:Function = function ():void {};
Circle3.prototype = new Shape3();
Circle3.prototype.round = true;
var c3:* = new Circle3();
trace(sortedNames(c3), sortedValues(c3));
