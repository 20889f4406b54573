package {
public class BitmapDataSweep {}
}

import flash.display.Bitmap;
import flash.display.BitmapData;
import flash.geom.ColorTransform;
import flash.geom.Point;
import flash.geom.Rectangle;
import flash.utils.ByteArray;

// BitmapData and Bitmap as scripts use them, one case a line: sizes and flags, pixels read and
// written in and out of range, fills, copies, searches, threshold counts, comparisons, hit tests,
// byte and vector round trips, scrolling, colour transforms, disposal and refused sizes. Only
// opaque and fully transparent alphas are used: partial ones are premultiplied and lossy.

function hex(v:uint):String { return v.toString(16); }

function report(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.errorID, e is ArgumentError);
    }
}

function row(b:BitmapData, y:int):String {
    var parts:Array = [];
    for (var x:int = 0; x < b.width; x++) parts.push(hex(b.getPixel32(x, y)));
    return parts.join(" ");
}

// Sizes and flags.
var plain:BitmapData = new BitmapData(10, 5);
var opaque:BitmapData = new BitmapData(3, 4, false);
var tinted:BitmapData = new BitmapData(7, 2, true, 0x80FF0000);
trace("plain", plain.width, plain.height, plain.rect, plain.transparent);
trace("opaque", opaque.width, opaque.height, opaque.rect, opaque.transparent);
trace("tinted", tinted.width, tinted.height, tinted.rect, tinted.transparent);

// Fill colours as read back.
trace("default fill", hex(plain.getPixel32(0, 0)), hex(plain.getPixel(9, 4)));
trace("opaque default fill", hex(opaque.getPixel32(2, 3)), hex(opaque.getPixel(0, 0)));
var clear:BitmapData = new BitmapData(2, 2, true, 0x00123456);
trace("transparent fill", hex(clear.getPixel32(1, 1)), hex(clear.getPixel(1, 1)), clear.getColorBoundsRect(0xFFFFFFFF, 0));
var ignored:BitmapData = new BitmapData(2, 2, false, 0x00123456);
trace("opaque ignores alpha", hex(ignored.getPixel32(0, 1)), hex(ignored.getPixel(0, 1)));
var solid:BitmapData = new BitmapData(2, 2, true, 0xFF336699);
trace("solid fill", hex(solid.getPixel32(1, 0)), hex(solid.getPixel(1, 0)));

// Single pixels.
var px:BitmapData = new BitmapData(4, 4, true, 0xFF000000);
px.setPixel32(1, 1, 0xFFABCDEF);
px.setPixel32(2, 1, 0x00ABCDEF);
px.setPixel(3, 1, 0x123456);
trace("setPixel32 transparent", hex(px.getPixel32(1, 1)), hex(px.getPixel32(2, 1)), hex(px.getPixel(2, 1)),
      hex(px.getPixel32(3, 1)), px.getColorBoundsRect(0x00FFFFFF, 0xABCDEF));
var opx:BitmapData = new BitmapData(4, 4, false, 0x000000);
opx.setPixel32(1, 1, 0x00ABCDEF);
opx.setPixel(2, 2, 0x123456);
trace("setPixel32 opaque", hex(opx.getPixel32(1, 1)), hex(opx.getPixel32(2, 2)), hex(opx.getPixel(2, 2)));
px.setPixel32(-1, 0, 0xFFFFFFFF);
px.setPixel32(4, 0, 0xFFFFFFFF);
px.setPixel(0, 4, 0xFFFFFF);
px.setPixel(0, -1, 0xFFFFFF);
trace("outside", hex(px.getPixel32(-1, 0)), hex(px.getPixel(4, 0)), hex(px.getPixel32(0, 4)), hex(px.getPixel(0, -1)),
      row(px, 0), row(px, 3));

// fillRect, partly outside.
var fr:BitmapData = new BitmapData(4, 3, false, 0x000000);
fr.fillRect(new Rectangle(-2, -1, 4, 3), 0xFF00FF);
fr.fillRect(new Rectangle(3, 2, 10, 10), 0x0000FF);
trace("fillRect", row(fr, 0), "/", row(fr, 1), "/", row(fr, 2));

// clone.
var copy:BitmapData = fr.clone();
trace("clone", copy.width, copy.height, copy.transparent, row(copy, 0), "/", row(copy, 2), copy.compare(fr), copy != fr);

// copyPixels with an offset and a source rectangle past the source's edges.
var src:BitmapData = new BitmapData(4, 4, false, 0x000000);
for (var sy:int = 0; sy < 4; sy++)
    for (var sx:int = 0; sx < 4; sx++) src.setPixel(sx, sy, sx * 0x10 + sy);
var dst:BitmapData = new BitmapData(4, 3, false, 0xFFFFFF);
dst.copyPixels(src, new Rectangle(2, 2, 5, 5), new Point(1, 0));
trace("copyPixels", row(dst, 0), "/", row(dst, 1), "/", row(dst, 2));

// getColorBoundsRect of an opaque image, with masks that leave its alpha out.
var cb:BitmapData = new BitmapData(6, 5, false, 0x000000);
cb.setPixel(1, 2, 0xFF0000);
cb.setPixel(4, 3, 0xFF0000);
cb.setPixel(2, 1, 0x00FF00);
trace("colorBounds", cb.getColorBoundsRect(0xFF0000, 0xFF0000, true), cb.getColorBoundsRect(0xFFFFFF, 0x000000, false),
      cb.getColorBoundsRect(0xFFFFFF, 0x0000FF, true), cb.getColorBoundsRect(0xFFFFFF, 0x000000, true),
      cb.getColorBoundsRect(0x00FF00, 0x00FF00));

// floodFill: the connected area of the starting colour, walls kept.
var ff:BitmapData = new BitmapData(5, 3, false, 0xFFFFFF);
ff.setPixel(2, 0, 0x000000);
ff.setPixel(2, 1, 0x000000);
ff.setPixel(2, 2, 0x000000);
ff.floodFill(0, 1, 0x00FF00);
trace("floodFill", row(ff, 0), "/", row(ff, 2));

// threshold: the count of pixels it set.
var th:BitmapData = new BitmapData(4, 2, false, 0x000000);
th.setPixel(0, 0, 0xFF0000);
th.setPixel(3, 1, 0xFF0000);
th.setPixel(1, 1, 0x0000FF);
var thOut:BitmapData = new BitmapData(4, 2, false, 0x808080);
trace("threshold ==", thOut.threshold(th, th.rect, new Point(0, 0), "==", 0xFFFF0000, 0xFF00FF00, 0xFFFFFFFF, false),
      row(thOut, 0), "/", row(thOut, 1));
trace("threshold >", th.threshold(th, th.rect, new Point(0, 0), ">", 0x00000000, 0xFFFFFFFF, 0x000000FF, false),
      row(th, 0), "/", row(th, 1));
trace("threshold != none", th.threshold(th, th.rect, new Point(0, 0), "!=", 0xFF000000, 0xFF0000FF, 0xFF000000, false));

// compare.
var ca:BitmapData = new BitmapData(3, 2, false, 0xFF8040);
var cc:BitmapData = ca.clone();
trace("compare equal", ca.compare(cc), ca.compare(ca));
trace("compare sizes", ca.compare(new BitmapData(4, 2, false)), ca.compare(new BitmapData(3, 3, false)));
cc.setPixel(1, 0, 0x804020);
var diff:BitmapData = ca.compare(cc) as BitmapData;
trace("compare differ", diff != null, diff.width, diff.height, hex(diff.getPixel32(1, 0)), hex(diff.getPixel(0, 0)));

// hitTest of a point.
var ht:BitmapData = new BitmapData(3, 3, true, 0x00000000);
ht.setPixel32(1, 1, 0xFF00FF00);
trace("hitTest point", ht.hitTest(new Point(0, 0), 0xFF, new Point(1, 1)), ht.hitTest(new Point(0, 0), 0xFF, new Point(0, 1)),
      ht.hitTest(new Point(10, 10), 0xFF, new Point(11, 11)), ht.hitTest(new Point(0, 0), 0xFF, new Point(5, 5)),
      opaque.hitTest(new Point(0, 0), 0xFF, new Point(2, 3)));

// getPixels / setPixels.
var gp:BitmapData = new BitmapData(2, 2, true, 0xFF000000);
gp.setPixel32(1, 0, 0xFF102030);
gp.setPixel32(0, 1, 0x00000000);
var bytes:ByteArray = gp.getPixels(gp.rect);
var listed:Array = [];
for (var bi:uint = 0; bi < bytes.length; bi++) listed.push(bytes[bi]);
trace("getPixels", bytes.length, bytes.position, listed.join(","));
bytes.position = 0;
var sp:BitmapData = new BitmapData(2, 2, true, 0xFFFFFFFF);
sp.setPixels(sp.rect, bytes);
trace("setPixels", bytes.position, row(sp, 0), "/", row(sp, 1));

// getVector / setVector.
var vec:Vector.<uint> = gp.getVector(new Rectangle(0, 0, 2, 1));
trace("getVector", vec.length, hex(vec[0]), hex(vec[1]));
var sv:BitmapData = new BitmapData(3, 1, false, 0x000000);
sv.setVector(new Rectangle(1, 0, 2, 1), Vector.<uint>([0xFF0000FF, 0xFF00FF00]));
trace("setVector", row(sv, 0));

// scroll: the uncovered pixels keep what they held.
var sc:BitmapData = new BitmapData(4, 1, false, 0x000000);
for (var si:int = 0; si < 4; si++) sc.setPixel(si, 0, si + 1);
sc.scroll(1, 0);
trace("scroll right", row(sc, 0));
sc.scroll(-2, 0);
trace("scroll left", row(sc, 0));

// colorTransform.
var ct:BitmapData = new BitmapData(2, 1, false, 0x336699);
ct.colorTransform(new Rectangle(0, 0, 1, 1), new ColorTransform(0, 1, 2, 1, 0x12, 0, -0x10, 0));
trace("colorTransform", row(ct, 0));

// lock / unlock change nothing.
ct.lock();
ct.setPixel(1, 0, 0x010203);
ct.unlock();
trace("lock", row(ct, 0));

// dispose.
var gone:BitmapData = new BitmapData(2, 2);
gone.dispose();
report("disposed getPixel", function ():* { return gone.getPixel(0, 0); });

// Refused sizes.
report("size 0", function ():* { return new BitmapData(0, 5); });
report("size negative", function ():* { return new BitmapData(5, -1); });
report("size huge", function ():* { return new BitmapData(100000, 100000); });

// Bitmap.
var shown:Bitmap = new Bitmap();
trace("bitmap empty", shown.width, shown.height, shown.bitmapData);
var holding:Bitmap = new Bitmap(plain);
trace("bitmap held", holding.width, holding.height, holding.bitmapData == plain);
