// mxmlc-flags: -default-size 400 300
package {
import flash.display.Sprite;
import flash.geom.ColorTransform;
import flash.geom.Matrix;
import flash.geom.Matrix3D;
import flash.geom.PerspectiveProjection;
import flash.geom.Point;
import flash.geom.Vector3D;

// Transform over display objects of a 400 x 300 movie: matrices and colour transforms of an object
// and up its parents, pixel bounds, linked 3D matrices, the perspective record and what the
// projection makes of points, hits and sizes. Every expected value is worked by hand.
public class TransformDisplay extends Sprite {
    private static function r3(v:Number):Number {
        return Math.round(v * 1000) / 1000;
    }
    private static function pt(p:Point):String {
        return "(" + r3(p.x) + ", " + r3(p.y) + ")";
    }
    private static function box(w:Number, h:Number):Sprite {
        var s:Sprite = new Sprite();
        s.graphics.beginFill(0xFF0000);
        s.graphics.drawRect(0, 0, w, h);
        s.graphics.endFill();
        return s;
    }

    // Three decimals, so that what single precision leaves of 0 reads 0.
    private static function round(v:Number, ...rest):Number { return Math.round(v * 1000) / 1000; }

    public function TransformDisplay() {
        flat();
        linked();
        perspective();
    }

    private function flat():void {
        var parentBox:Sprite = new Sprite();
        parentBox.x = 10;
        parentBox.y = 20;
        addChild(parentBox);
        var c:Sprite = box(10.5, 10.5);
        c.x = 5;
        c.y = 7;
        parentBox.addChild(c);
        trace("matrix", c.transform.matrix);
        trace("concatenated", c.transform.concatenatedMatrix);
        // 10.5 pixels round half away from zero.
        trace("pixelBounds", c.transform.pixelBounds);

        c.transform.matrix = new Matrix(2, 0, 0, 2, 5.5, 0);
        trace("scaled", c.x, c.scaleX, c.scaleY, c.rotation);
        trace("scaled bounds", c.transform.pixelBounds);
        c.transform.matrix = new Matrix(0, 1, -1, 0, 0, 0);
        trace("turned", c.x, c.scaleX, c.scaleY, c.rotation);
        // Turned a right angle, the box spans -10.5 to 0 across.
        trace("turned bounds", c.transform.pixelBounds);
        trace("turned concatenated", c.transform.concatenatedMatrix);
        // A skew has no geometry field: the matrix keeps it as given.
        c.transform.matrix = new Matrix(1, 0, 0.5, 1, 0, 0);
        trace("skewed", c.transform.matrix, c.rotation, c.scaleX);
        // x and y read whole twips, cut toward zero, while the matrix keeps the fraction it was given.
        for each (var t:Array in [[0.123456, -0.987654], [33.333, -0.07], [0.56, 1e-3]]) {
            c.transform.matrix = new Matrix(1, 0, 0, 1, t[0], t[1]);
            trace("fraction", t, c.x, c.y, c.transform.matrix.tx, c.transform.matrix.ty);
        }
        // A mirror or a skew the matrix brought stays through later moves, scales and turns.
        for each (var k:Array in [[-1, 0, 0, 1], [1, 0, 0, -1], [0, 1, 1, 0], [1, 0, 0.5, 1]]) {
            var w:Sprite = new Sprite();
            w.transform.matrix = new Matrix(k[0], k[1], k[2], k[3], 0, 0);
            w.x = 10;
            var moved:Matrix = w.transform.matrix;
            w.scaleX *= 2;
            var scaled:Matrix = w.transform.matrix;
            w.rotation = 90;
            var turned:Matrix = w.transform.matrix;
            trace("kept", k, [moved.a, moved.c, moved.d].map(round), [scaled.a, scaled.c, scaled.d].map(round),
                  [turned.a, turned.b, turned.c, turned.d].map(round), w.rotation, w.scaleX, round(w.scaleY));
        }
        // A translation past the record's range is held at its end; NaN gives 0.
        c.transform.matrix = new Matrix(1, 0, 0, 1, 1e10, NaN);
        trace("far", c.x, c.y);

        parentBox.alpha = 0.5;
        c.transform.colorTransform = new ColorTransform(1, 0.5, 1, 0.5, 255, 0, 10, 0);
        var own:ColorTransform = c.transform.colorTransform;
        trace("colour", own.redOffset, own.greenMultiplier, own.blueOffset, own.alphaMultiplier);
        var all:ColorTransform = c.transform.concatenatedColorTransform;
        trace("concatenated colour", all.alphaMultiplier, all.redOffset, all.greenMultiplier);
        c.transform.colorTransform = null;
        trace("colour reset", c.transform.colorTransform);
        removeChild(parentBox);
    }

    private function linked():void {
        var a:Sprite = box(100, 100);
        addChild(a);
        a.x = 10;
        a.z = 0;
        var m:Matrix3D = a.transform.matrix3D;
        trace("3D", m.rawData.length, m.rawData[12], m.rawData[13], m.rawData[14], m.rawData[15], m.position);
        // A linked matrix pushes every change into its object, in pixels.
        m.appendTranslation(5, 6, 0);
        trace("pushed", a.transform.matrix3D.position);
        var copy:Matrix3D = m.clone();
        copy.appendTranslation(100, 0, 0);
        trace("copy not linked", a.transform.matrix3D.position);
        // Another object given the matrix stands in the same place.
        var b:Sprite = box(100, 100);
        addChild(b);
        b.transform.matrix3D = a.transform.matrix3D;
        trace("placed", b.transform.matrix3D.position, b.x, b.y);
        trace("relative to itself", a.transform.getRelativeMatrix3D(a).position);
        b.transform.matrix3D = null;
        trace("back to 2D", b.transform.matrix3D.position, b.localToGlobal(new Point(1, 1)));
        removeChild(a);
        removeChild(b);
    }

    private function perspective():void {
        trace("no record", transform.perspectiveProjection);
        var pp:PerspectiveProjection = new PerspectiveProjection();
        // Across the 400-pixel width: 90 degrees puts the eye 200 pixels away.
        pp.fieldOfView = 90;
        trace("fov 90", r3(pp.focalLength));
        pp.focalLength = 400;
        trace("focal 400", r3(pp.fieldOfView));
        pp.projectionCenter = new Point(200, 150);
        pp.fieldOfView = 90;
        transform.perspectiveProjection = pp;
        var back:PerspectiveProjection = transform.perspectiveProjection;
        trace("record", r3(back.fieldOfView), r3(back.focalLength), back.projectionCenter);

        // 200 pixels behind the stage under a 200-pixel focal length: shown at half size, drawn
        // towards the centre (200, 150).
        var q:Sprite = box(100, 100);
        addChild(q);
        q.x = 200;
        q.y = 150;
        q.z = 200;
        trace("projected", pt(q.local3DToGlobal(new Vector3D(100, 0, 0))),
              pt(q.local3DToGlobal(new Vector3D(100, 100, -200))), pt(q.localToGlobal(new Point(100, 100))));
        var onPlane:Vector3D = q.globalToLocal3D(new Point(225, 175));
        trace("onto the plane", pt(q.globalToLocal(new Point(225, 175))), r3(onPlane.x), r3(onPlane.y), onPlane.z);
        trace("size", q.width, q.height);
        // Inside what is shown; inside the flat box only; with the shape.
        trace("hits", q.hitTestPoint(240, 190), q.hitTestPoint(260, 210), q.hitTestPoint(240, 190, true),
              q.hitTestPoint(199, 190, false));

        // Sized by what shows: twice the scale for twice the projected width.
        q.width = 100;
        trace("resized", r3(q.scaleX), q.width, q.height);
        q.scaleX = 1;

        // The linked projection pushes its changes: 60 degrees puts the eye 346.41 pixels away.
        pp.fieldOfView = 60;
        trace("fov 60", r3(pp.focalLength), pt(q.local3DToGlobal(new Vector3D(100, 0, 0))));
        pp.focalLength = 200;
        trace("focal 200", r3(pp.fieldOfView), pt(q.local3DToGlobal(new Vector3D(100, 0, 0))));
        pp.projectionCenter = new Point(0, 0);
        // A (0, 0) centre stands for the middle of what is visible.
        trace("centre 0", pt(q.local3DToGlobal(new Vector3D(0, 0, 0))));
        pp.projectionCenter = new Point(100, 50);
        trace("centre moved", pt(q.local3DToGlobal(new Vector3D(0, 0, 0))));
        var m:Matrix3D = pp.toMatrix3D();
        trace("toMatrix3D", m.rawData[0], m.rawData[5], m.rawData[10], m.rawData[11], m.rawData[15]);

        // Without a record the default 55 degrees across the width hold: the eye 384.196 away.
        transform.perspectiveProjection = null;
        trace("default", pt(q.local3DToGlobal(new Vector3D(100, 0, 0))));
    }
}
}
