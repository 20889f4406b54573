package {
public class GeometryTables {}
}

import flash.geom.Matrix;
import flash.geom.Matrix3D;
import flash.geom.Point;
import flash.geom.Rectangle;
import flash.geom.Vector3D;

// The plain geometry classes as scripts use them: points, rectangles that touch or hold NaN,
// 2D matrices (singular inverses, quarter turns, gradient boxes) and 3D matrices whose rawData
// and position speak pixels while the matrix keeps twips.

function report(label:String, f:Function):void {
    try {
        f();
        trace(label, "no error");
    } catch (e:Error) {
        trace(label, e.errorID, e.name);
    }
}

function rounded(v:Number):Number { return Math.round(v * 1e6) / 1e6; }

function raw(m:Matrix3D):String {
    var parts:Array = [];
    for each (var v:Number in m.rawData) parts.push(rounded(v));
    return parts.join(",");
}

// Point.
var p:Point = new Point(3, 4);
trace("point", new Point(), new Point(1.5, -2), p.length, p.add(new Point(1, 1)), p.subtract(new Point(1, 1)));
p.normalize(10);
var zero:Point = new Point(0, 0);
zero.normalize(1);
var minusZero:Point = new Point(0, -0);
minusZero.normalize(1);
trace("normalize", p, zero, minusZero);
var nanPoint:Point = new Point(NaN, 0);
trace("equals", nanPoint.equals(nanPoint), new Point(0, -0).equals(new Point(-0, 0)), p.equals(p.clone()));
p.offset(-6, 2);
trace("offset", p);
trace("class", Point.distance(new Point(0, 0), new Point(3, 4)), Point.interpolate(new Point(2, 2), new Point(4, 6), 0.5),
      Point.interpolate(new Point(2, 2), new Point(4, 6), 1), Point.polar(2, 0));
report("add null", function ():void { p.add(null); });
report("distance null", function ():void { Point.distance(null, p); });
report("interpolate null", function ():void { Point.interpolate(p, null, 0.5); });
report("add other", function ():void { var o:* = new Rectangle(); p.add(o); });

// Rectangle.
var r:Rectangle = new Rectangle(0, 0, 10, 10);
trace("rect", new Rectangle(), new Rectangle().isEmpty(), new Rectangle(1, 2));
trace("contains", r.contains(0, 0), r.contains(10, 5), r.contains(5, 10), r.contains(9.999, 9.999), r.contains(NaN, 1));
var touching:Rectangle = new Rectangle(10, 0, 5, 5);
trace("touch", r.intersects(touching), r.intersection(touching), touching.intersects(r));
var flat:Rectangle = new Rectangle(0, 0, 0, 10);
trace("flat", r.intersects(flat), r.intersection(flat), r.containsRect(flat), r.containsRect(new Rectangle(2, 2, 8, 8)));
trace("union", new Rectangle(1, 1, 0, 0).union(new Rectangle(5, 5, 0, 3)), flat.union(touching), r.union(new Rectangle(-5, 2, 3, 20)));
var edges:Rectangle = r.clone();
edges.left = 3;
var right:Rectangle = r.clone();
right.right = 1;
var past:Rectangle = r.clone();
past.left = 12;
trace("edges", edges, right, past, past.isEmpty());
var corner:Rectangle = r.clone();
corner.topLeft = new Point(2, 4);
trace("corners", corner, corner.bottomRight, corner.size, corner.top, corner.bottom);
var nanRect:Rectangle = new Rectangle(0, 0, NaN, 5);
trace("nan", nanRect.isEmpty(), nanRect.intersects(r), nanRect.equals(nanRect), r.equals(r.clone()));
var inflated:Rectangle = r.clone();
inflated.inflate(-6, 0);
trace("inflate", inflated, inflated.isEmpty());
var emptied:Rectangle = new Rectangle(1, 2, 3, 4);
emptied.setEmpty();
trace("setEmpty", emptied);
report("containsPoint null", function ():void { r.containsPoint(null); });
report("union null", function ():void { r.union(null); });
trace("unchanged", r);

// Matrix.
var m:Matrix = new Matrix(2, 0, 0, 2, 10, 20);
trace("matrix", new Matrix(), m.transformPoint(new Point(1, 1)), m.deltaTransformPoint(new Point(1, 1)));
var inv:Matrix = new Matrix(2, 0, 0, 4, 10, 20);
inv.invert();
var singular:Matrix = new Matrix(0, 0, 0, 0, 3, 4);
singular.invert();
trace("invert", inv, singular);
var turned:Matrix = new Matrix();
turned.rotate(Math.PI / 2);
trace("rotate", rounded(turned.a), turned.b, turned.c, rounded(turned.d));
var box:Matrix = new Matrix();
box.createBox(2, 3);
var twice:Matrix = box.clone();
twice.createBox(2, 3);
trace("box", box, twice);
var gradient:Matrix = new Matrix(5, 5, 5, 5, 5, 5);
gradient.createGradientBox(1638.4, 819.2);
trace("gradient", gradient.a, gradient.b, gradient.c, gradient.d, gradient.tx == 819.2, rounded(gradient.tx), rounded(gradient.ty));
var joined:Matrix = new Matrix(1, 0, 0, 1, 5, 0);
joined.concat(new Matrix(2, 0, 0, 2, 0, 1));
joined.scale(1, 3);
joined.translate(-10, 0);
trace("concat", joined);
report("concat null", function ():void { joined.concat(null); });
report("transformPoint null", function ():void { joined.transformPoint(null); });

// Matrix3D: rawData in pixels and column order, the matrix in twips.
var m3:Matrix3D = new Matrix3D();
trace("identity3d", raw(m3), m3.determinant);
m3.position = new Vector3D(1, 2, 3);
var moved:Vector3D = m3.transformVector(new Vector3D(0, 0, 0));
trace("position", raw(m3), moved.x, moved.y, moved.z, moved.w);
var v:Vector.<Number> = new Vector.<Number>();
for (var i:int = 0; i < 16; i++) v.push(i % 5 == 0 ? 1 : 0);
v[12] = 20;
v[13] = 40;
v[14] = 60;
var fromVector:Matrix3D = new Matrix3D(v);
var setRaw:Matrix3D = new Matrix3D();
setRaw.rawData = v;
trace("twips", fromVector.position.x, fromVector.position.y, fromVector.position.z, setRaw.position.x, setRaw.position.y, setRaw.position.z);
var translated:Matrix3D = new Matrix3D();
translated.appendTranslation(20, 40, 60);
trace("translation", translated.position.x, translated.position.y, translated.position.z, translated.position.w);
var spun:Matrix3D = new Matrix3D();
spun.appendRotation(90, Vector3D.Z_AXIS);
var spunRaw:Vector.<Number> = spun.rawData;
trace("rotation", spunRaw[0], spunRaw[1], spunRaw[4], spunRaw[5]);
var scaled:Matrix3D = new Matrix3D();
scaled.appendScale(2, 2, 2);
trace("invert3d", scaled.determinant, scaled.invert(), raw(scaled));
var zeros:Vector.<Number> = new Vector.<Number>(16);
var singular3d:Matrix3D = new Matrix3D(zeros);
trace("singular3d", singular3d.invert(), raw(singular3d));
var pivoted:Matrix3D = new Matrix3D();
pivoted.appendRotation(180, Vector3D.Z_AXIS, new Vector3D(1, 0, 0));
var turnedPoint:Vector3D = pivoted.transformVector(new Vector3D(1, 0, 0));
var across:Vector3D = pivoted.transformVector(new Vector3D(2, 0, 0));
trace("pivot", rounded(turnedPoint.x), rounded(turnedPoint.y), rounded(across.x), rounded(across.y));
var copy3d:Matrix3D = translated.clone();
copy3d.transpose();
trace("clone", raw(translated) != raw(copy3d), translated.position.x);
report("append null", function ():void { translated.append(null); });
report("decompose", function ():void { translated.decompose(); });
report("transformVector other", function ():void { var o:* = new Point(); translated.transformVector(o); });
