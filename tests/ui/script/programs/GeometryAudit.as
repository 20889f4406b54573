package {
public class GeometryAudit {}
}

import flash.geom.ColorTransform;
import flash.geom.Matrix;
import flash.geom.Point;
import flash.geom.Rectangle;

// Geometry values through their texts: points made from angles and factors past the ends,
// rectangles moved and resized through their corner and size setters or with negative sizes, the
// order in which matrix operations compose (a matrix or colour transform joined with itself among
// them), and colour transforms whose colour is set and read.

function rounded(v:Number):Number { return Math.round(v * 1e6) / 1e6; }

function roundedMatrix(m:Matrix):String {
    return "(" + [rounded(m.a), rounded(m.b), rounded(m.c), rounded(m.d), rounded(m.tx), rounded(m.ty)].join(", ") + ")";
}

// Point.
var half:Point = Point.polar(2, Math.PI / 2);
trace("polar", rounded(half.x), half.y, Point.polar(1, Math.PI).x, Point.polar(-2, 0), Point.polar(0, 1));
var a:Point = new Point(2, 2);
var b:Point = new Point(4, 6);
trace("interpolate", Point.interpolate(a, b, 0), Point.interpolate(a, b, 2), Point.interpolate(a, b, -1), Point.interpolate(a, b, 0.25));
trace("distance", Point.distance(a, a), Point.distance(b, a), Point.distance(new Point(-1, -1), new Point(2, 3)));
trace("arithmetic", a.subtract(b), b.subtract(a).add(a), a.add(b).equals(b.add(a)), a.length == Math.SQRT2 * 2);
var moved:Point = b.clone();
moved.offset(-4, -6);
trace("clone offset", moved, b, moved.length);
var unit:Point = new Point(-6, 8);
unit.normalize(5);
var flipped:Point = new Point(3, 4);
flipped.normalize(-5);
trace("normalize", unit, flipped, unit.length);

// Rectangle.
var r:Rectangle = new Rectangle(1, 2, 10, 20);
trace("rect", r, r.left, r.top, r.right, r.bottom, r.topLeft, r.bottomRight, r.size);
var grown:Rectangle = r.clone();
grown.inflate(2, 3);
var pointGrown:Rectangle = r.clone();
pointGrown.inflatePoint(new Point(-1, 1));
trace("inflate", grown, pointGrown);
var shifted:Rectangle = r.clone();
shifted.offset(5, -5);
var pointShifted:Rectangle = r.clone();
pointShifted.offsetPoint(new Point(-1, -2));
trace("offset", shifted, pointShifted, pointShifted.size);
var corner:Rectangle = r.clone();
corner.bottomRight = new Point(5, 5);
trace("bottomRight", corner, corner.isEmpty(), corner.topLeft);
var sized:Rectangle = r.clone();
sized.size = new Point(3, 4);
trace("size", sized, sized.bottomRight);
var edges:Rectangle = r.clone();
edges.right = 20;
edges.bottom = 0;
edges.top = -4;
trace("edges", edges, edges.isEmpty());
var negative:Rectangle = new Rectangle(5, 5, -2, 10);
trace("negative", negative, negative.isEmpty(), negative.right, negative.bottomRight, new Rectangle(0, 0, 10, -1).isEmpty());
trace("intersection", r.intersection(new Rectangle(5, 10, 100, 100)), r.intersection(new Rectangle(20, 20, 5, 5)),
      r.intersection(negative), r.intersects(new Rectangle(20, 20, 5, 5)));
trace("union", r.union(new Rectangle(-3, 30, 2, 2)), new Rectangle().union(new Rectangle()));
trace("containsRect", r.containsRect(r), r.containsRect(new Rectangle(2, 3, 9, 19)), r.containsRect(new Rectangle(2, 3, 10, 19)),
      r.containsRect(new Rectangle(0, 3, 1, 1)));
trace("containsPoint", r.containsPoint(new Point(1, 2)), r.containsPoint(new Point(11, 2)), r.containsPoint(new Point(10.5, 21.5)));
trace("equals", r.equals(new Rectangle(1, 2, 10, 20)), r.equals(new Rectangle(1, 2, 10, 21)));

// Matrix.
trace("matrix", new Matrix(0.5, -1, 2.25, 1e-7, -10, 1e21));
var box:Matrix = new Matrix();
box.createBox(2, 3, Math.PI / 2, 10, 20);
trace("box", roundedMatrix(box));
var gradient:Matrix = new Matrix();
gradient.createGradientBox(100, 200, Math.PI, 5, 6);
trace("gradient", roundedMatrix(gradient));
var first:Matrix = new Matrix(1, 0, 0, 1, 10, 0);
first.concat(new Matrix(0, 1, -1, 0, 0, 0));
var second:Matrix = new Matrix(0, 1, -1, 0, 0, 0);
second.concat(new Matrix(1, 0, 0, 1, 10, 0));
trace("concat order", first, second);
var squared:Matrix = new Matrix(1, 2, 3, 4, 5, 6);
squared.concat(squared);
var selfTint:ColorTransform = new ColorTransform(2, 3, 4, 5, 1, 2, 3, 4);
selfTint.concat(selfTint);
trace("concat itself", squared, selfTint);
var scaledThenMoved:Matrix = new Matrix();
scaledThenMoved.scale(2, 3);
scaledThenMoved.translate(5, 7);
var movedThenScaled:Matrix = new Matrix();
movedThenScaled.translate(5, 7);
movedThenScaled.scale(2, 3);
trace("scale translate", scaledThenMoved, movedThenScaled);
var turned:Matrix = new Matrix(1, 0, 0, 1, 10, 0);
turned.rotate(Math.PI / 2);
trace("rotate translated", roundedMatrix(turned));
var skew:Matrix = new Matrix(1, 2, 3, 4, 5, 6);
var p:Point = new Point(1, -1);
trace("transform", skew.transformPoint(p), skew.deltaTransformPoint(p), p);
var inverse:Matrix = skew.clone();
inverse.invert();
trace("invert", inverse, inverse.transformPoint(skew.transformPoint(p)));
skew.identity();
trace("identity", skew);
var kept:Matrix = new Matrix(1, 2, 3, 4, 5, 6);
var copy:Matrix = kept.clone();
copy.a = 9;
trace("clone", kept.a, copy.a);

// ColorTransform.
var tint:ColorTransform = new ColorTransform(0.5, 0.25, 1, 0.75, 10, -20, 30.5, 40);
trace("tint", tint);
tint.color = 0xFF8000;
trace("tint color", tint, tint.color.toString(16));
var outer:ColorTransform = new ColorTransform(2, 2, 2, 2, 1, 2, 3, 4);
outer.concat(new ColorTransform(0.5, 0.5, 0.5, 0.5, 10, 20, 30, 40));
trace("concat", outer);
var three:ColorTransform = new ColorTransform(0.1, 0.2, 0.3);
trace("three", three.redMultiplier, three.greenMultiplier, three.blueMultiplier, three.alphaMultiplier, three.redOffset);
