package {
import flash.display.BitmapData;
import flash.display.IBitmapDrawable;
import flash.display.Shape;
import flash.display.Sprite;
import flash.errors.EOFError;
import flash.filters.BlurFilter;
import flash.geom.ColorTransform;
import flash.geom.Point;
import flash.geom.Rectangle;
import flash.utils.ByteArray;

// BitmapData in a movie played without a renderer: its pixels live in memory and every operation
// that has a processor body runs there. Pixels are kept as given (not premultiplied), save that one of
// alpha 0 shows no colour, as the player's premultiplied pixels have none; each expected value is
// worked by hand from the pixel rules of the operation. Drawing and filters need the graphics
// device: they leave the image as it was and say so in the log.
public class BitmapPixels extends Sprite {
    private static function hex(v:uint):String {
        var s:String = v.toString(16);
        while (s.length < 8) s = "0" + s;
        return s;
    }
    private static function row(bd:BitmapData, y:int):String {
        var out:Array = [];
        for (var x:int = 0; x < bd.width; ++x) out.push(hex(bd.getPixel32(x, y)));
        return out.join(" ");
    }
    private static function image(w:int, h:int, pixels:Array, transparent:Boolean = true):BitmapData {
        var bd:BitmapData = new BitmapData(w, h, transparent, 0);
        for (var i:int = 0; i < pixels.length; ++i) bd.setPixel32(i % w, int(i / w), pixels[i]);
        return bd;
    }

    public function BitmapPixels() {
        var bd:BitmapData = new BitmapData(4, 3, true, 0x80FF0000);
        trace("made", bd.width, bd.height, bd.rect, bd.transparent);
        trace("read", hex(bd.getPixel32(0, 0)), hex(bd.getPixel(3, 2)), bd.getPixel32(4, 0), bd.getPixel32(-1, 0));
        var opaque:BitmapData = new BitmapData(2, 2, false, 0x12345678);
        trace("opaque", opaque.transparent, hex(opaque.getPixel32(1, 1)));

        // Single pixels and rectangles; a rectangle is clipped to the image.
        bd.setPixel32(0, 0, 0x11223344);
        bd.setPixel(1, 0, 0xAABBCC);
        bd.setPixel32(9, 9, 0xFFFFFFFF);
        bd.fillRect(new Rectangle(1, 1, 2, 1), 0x0000FF00);
        bd.fillRect(new Rectangle(-1, 2, 2, 5), 0xFF0000FF);
        for (var y:int = 0; y < 3; ++y) trace("row", y, row(bd, y));
        opaque.fillRect(new Rectangle(0, 0, 1, 1), 0x00ABCDEF);
        trace("opaque fill", row(opaque, 0));

        trace("bounds", bd.getColorBoundsRect(0xFFFFFFFF, 0x0000FF00), bd.getColorBoundsRect(0xFF000000, 0x80000000, false),
              bd.getColorBoundsRect(0xFFFFFFFF, 0x12345678));

        var h:BitmapData = new BitmapData(3, 1, true, 0x80FF0010);
        h.setPixel32(2, 0, 0xFF000000);
        var counts:Vector.<Vector.<Number>> = h.histogram();
        trace("histogram", counts.length, counts[0][255], counts[0][0], counts[1][0], counts[2][16], counts[2][0],
              counts[3][128], counts[3][255]);
        counts = h.histogram(new Rectangle(1, 0, 5, 1));
        trace("histogram part", counts[0][255], counts[0][0], counts[3][128], counts[3][255]);

        // Pixels out as bytes (big-endian words) and vectors, and back in.
        var src:BitmapData = image(3, 2, [0x01020304, 0xA0B0C0D0, 0, 0, 0, 0xFFFFFFFF]);
        var bytes:ByteArray = src.getPixels(new Rectangle(0, 0, 2, 1));
        trace("bytes", bytes.length, bytes[0], bytes[3], bytes[4], bytes[7]);
        var outside:ByteArray = src.getPixels(new Rectangle(1, 0, 3, 1));
        trace("bytes outside", outside.length, outside[0], outside[3]);
        trace("bytes empty", src.getPixels(new Rectangle(0, 0, 0, 5)));
        var into:BitmapData = new BitmapData(2, 2, true, 0);
        bytes.position = 0;
        into.setPixels(new Rectangle(0, 1, 2, 1), bytes);
        trace("set bytes", row(into, 0), "|", row(into, 1));
        var three:ByteArray = new ByteArray();
        three.writeUnsignedInt(0x11111111);
        three.writeUnsignedInt(0x22222222);
        three.writeUnsignedInt(0x33333333);
        three.position = 0;
        try {
            into.setPixels(into.rect, three);
        } catch (e:EOFError) {
            trace("set short fails", e.errorID, three.position);
        }
        trace("set short", row(into, 0), "|", row(into, 1));
        var v:Vector.<uint> = src.getVector(new Rectangle(1, 0, 2, 2));
        trace("vector", v.length, hex(v[0]), hex(v[1]), hex(v[2]), hex(v[3]));
        var given:Vector.<uint> = new Vector.<uint>();
        given.push(0xFF112233);
        given.push(0x44556677);
        var fromVector:BitmapData = new BitmapData(2, 1, true, 0);
        fromVector.setVector(fromVector.rect, given);
        trace("set vector", row(fromVector, 0));

        // Copies: full source alpha replaces the destination; a blend weighs by the source alpha.
        var half:BitmapData = new BitmapData(2, 1, true, 0x80FF0000);
        var dst:BitmapData = new BitmapData(3, 1, true, 0xFF0000FF);
        dst.copyPixels(half, half.rect, new Point(1, 0));
        trace("copy", row(dst, 0));
        var merged:BitmapData = new BitmapData(1, 1, true, 0xFF0000FF);
        merged.copyPixels(half, new Rectangle(0, 0, 1, 1), new Point(0, 0), null, null, true);
        var solid:BitmapData = new BitmapData(1, 1, false, 0xFF0000FF);
        solid.copyPixels(half, new Rectangle(0, 0, 1, 1), new Point(0, 0));
        trace("copy blended", row(merged, 0), row(solid, 0));
        var shifted:BitmapData = new BitmapData(3, 1, true, 0);
        var steps:BitmapData = image(3, 1, [0xFF000001, 0xFF000002, 0xFF000003]);
        shifted.copyPixels(steps, steps.rect, new Point(-1, 0));
        trace("copy left", row(shifted, 0));

        var channels:BitmapData = new BitmapData(1, 1, true, 0x11223344);
        var from:BitmapData = new BitmapData(1, 1, true, 0xAABBCCDD);
        channels.copyChannel(from, from.rect, new Point(0, 0), 1, 4);
        trace("channel red to blue", row(channels, 0));
        channels.copyChannel(from, from.rect, new Point(0, 0), 8, 2);
        trace("channel alpha to green", row(channels, 0));

        var tinted:BitmapData = new BitmapData(2, 1, true, 0x80FF0000);
        tinted.colorTransform(new Rectangle(0, 0, 1, 1), new ColorTransform(0.5, 1, 1, 1, 0, 16, 0, 0));
        var dimmed:BitmapData = new BitmapData(1, 1, false, 0xFF204060);
        dimmed.colorTransform(dimmed.rect, new ColorTransform(1, 1, 1, 0.5));
        trace("colour transform", row(tinted, 0), row(dimmed, 0));

        var mix:BitmapData = new BitmapData(1, 1, true, 0xFF0000FF);
        mix.merge(new BitmapData(1, 1, true, 0xFFFF0000), mix.rect, new Point(0, 0), 128, 128, 128, 128);
        trace("merge", row(mix, 0));

        var reds:Array = [];
        for (var i:int = 0; i < 256; ++i) reds.push(0);
        reds[0x10] = 0xAA0000;
        var mapped:BitmapData = new BitmapData(1, 1, true, 0x80102030);
        mapped.paletteMap(mapped, mapped.rect, new Point(0, 0), reds);
        trace("palette map", row(mapped, 0));

        // A fill stops at other colours and does not go round corners.
        var flood:BitmapData = new BitmapData(3, 3, true, 0xFF000000);
        flood.setPixel32(1, 0, 0xFFFFFFFF);
        flood.setPixel32(0, 1, 0xFFFFFFFF);
        flood.setPixel32(2, 1, 0xFFFFFFFF);
        flood.setPixel32(1, 2, 0xFFFFFFFF);
        flood.floodFill(1, 1, 0xFF00FF00);
        flood.floodFill(0, 0, 0xFFFF0000);
        for (y = 0; y < 3; ++y) trace("flood", y, row(flood, y));

        var scrolled:BitmapData = image(3, 1, [0xFF000001, 0xFF000002, 0xFF000003]);
        scrolled.scroll(1, 0);
        trace("scroll", row(scrolled, 0));

        var levels:BitmapData = image(3, 1, [0xFF000010, 0xFF000080, 0xFF0000F0]);
        levels.threshold(levels, levels.rect, new Point(0, 0), ">", 0x70, 0xFFFF0000, 0xFF);
        trace("threshold", row(levels, 0));
        try {
            levels.threshold(levels, levels.rect, new Point(0, 0), "=<", 0);
        } catch (e:ArgumentError) {
            trace("threshold operation", e.errorID);
        }

        // compare gives an image of differences, or a size mismatch as a number.
        var a:BitmapData = image(2, 1, [0xFF102030, 0xFF112233]);
        var b:BitmapData = image(2, 1, [0xFF201030, 0x64112233]);
        var diff:Object = a.compare(b);
        trace("compare", diff is BitmapData, row(BitmapData(diff), 0), a.compare(new BitmapData(3, 1)),
              a.compare(new BitmapData(2, 2)));

        var dissolved:BitmapData = new BitmapData(10, 10, true, 0);
        var seed:int = dissolved.pixelDissolve(dissolved, dissolved.rect, new Point(0, 0), 1, 2, 0xFF00FF00);
        trace("dissolve", seed, hex(dissolved.getPixel32(1, 9)), hex(dissolved.getPixel32(5, 4)),
              dissolved.getColorBoundsRect(0xFFFFFFFF, 0xFF00FF00));

        var target:BitmapData = new BitmapData(2, 2, true, 0);
        target.setPixel32(1, 1, 0xFF000000);
        var faint:BitmapData = new BitmapData(1, 1, true, 0x0A000000);
        trace("hit", target.hitTest(new Point(0, 0), 255, new Point(1, 1)), target.hitTest(new Point(0, 0), 1, new Point(0, 0)),
              target.hitTest(new Point(10, 10), 1, new Rectangle(10, 10, 2, 2)),
              target.hitTest(new Point(0, 0), 1, faint, new Point(1, 1), 10),
              target.hitTest(new Point(0, 0), 1, faint, new Point(1, 1), 11));

        // clone keeps size, flags and pixels, and is an image of its own.
        var copy:BitmapData = bd.clone();
        trace("clone", copy.width, copy.height, copy.transparent, row(copy, 0), "|", row(copy, 2));
        copy.setPixel32(0, 0, 0xFF000000);
        trace("clone apart", hex(copy.getPixel32(0, 0)), hex(bd.getPixel32(0, 0)));

        // Only the graphics device draws: the pixels stay as they were.
        var canvas:BitmapData = new BitmapData(2, 1, true, 0xFF0000FF);
        var shape:Shape = new Shape();
        shape.graphics.beginFill(0xFF0000);
        shape.graphics.drawRect(0, 0, 2, 1);
        // A display object is drawable as a BitmapData is, also when kept in a typed field.
        var sources:Sources = new Sources();
        var open:* = sources;
        open.first = shape;
        open.second = canvas;
        canvas.draw(sources.first);
        canvas.draw(new BitmapData(2, 1, true, 0xFFFFFFFF));
        canvas.applyFilter(canvas, canvas.rect, new Point(0, 0), new BlurFilter());
        trace("drawn", row(canvas, 0), shape is IBitmapDrawable, sources.second is IBitmapDrawable);

        bd.dispose();
        trace("disposed", bd.width, bd.height);
        try {
            bd.getPixel32(0, 0);
        } catch (e:ArgumentError) {
            trace("after dispose", e.errorID);
        }
    }
}
}

import flash.display.IBitmapDrawable;

class Sources {
    public var first:IBitmapDrawable;
    public var second:IBitmapDrawable;
}
