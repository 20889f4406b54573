package {
import flash.display.BitmapData;
import flash.display.Sprite;
import flash.geom.ColorTransform;
import flash.geom.Point;
import flash.geom.Rectangle;
import flash.utils.ByteArray;

// BitmapData as scripts read it back, beside BitmapPixels: sizes the image cannot take, an opaque image
// given alpha, the cursor of the bytes getPixels hands out, copies weighed by an alpha image, every
// threshold operation, compare's answers, colour bounds, hit tests and the seeded generators. Each
// expected value is worked out from the pixel rules of the operation (pixels are kept as given, not
// premultiplied, save that a pixel of alpha 0 shows no colour).
public class BitmapReadBack extends Sprite {
    private static function hex(v:uint):String {
        var s:String = v.toString(16);
        while (s.length < 8) s = "0" + s;
        return s;
    }
    private static function pixels(bd:BitmapData):String {
        var out:Array = [];
        for (var y:int = 0; y < bd.height; ++y)
            for (var x:int = 0; x < bd.width; ++x) out.push(hex(bd.getPixel32(x, y)));
        return out.join(" ");
    }
    private static function image(w:int, h:int, values:Array):BitmapData {
        var bd:BitmapData = new BitmapData(w, h, true, 0);
        for (var i:int = 0; i < values.length; ++i) bd.setPixel32(i % w, int(i / w), values[i]);
        return bd;
    }
    private static function attempt(label:String, f:Function):void {
        try {
            trace(label, f());
        } catch (e:Error) {
            trace(label, e.name, e.errorID);
        }
    }

    public function BitmapReadBack() {
        // A size no image can be made in is refused by the constructor.
        var sizes:Array = [[0, 0], [0, 5], [-1, 5], [5, -1], [8191, 1], [8192, 1], [100000, 100000], [NaN, 2], ["3", "4"]];
        for each (var size:Array in sizes)
            attempt("size " + size.join("x"), function ():String {
                var sized:BitmapData = new BitmapData(size[0], size[1]);
                return sized.width + "x" + sized.height + " " + hex(sized.getPixel32(0, 0));
            });
        var gone:BitmapData = new BitmapData(3, 2, true, 0xFF112233);
        gone.dispose();
        trace("disposed", gone.width, gone.height);
        attempt("disposed read", function ():String { return hex(gone.getPixel32(0, 0)); });
        attempt("disposed fill", function ():* { gone.fillRect(new Rectangle(0, 0, 1, 1), 0); });

        // An opaque image has alpha FF whatever setPixel32 gives it; setPixel keeps the pixel's alpha.
        var opaque:BitmapData = new BitmapData(2, 1, false, 0x00FF0000);
        opaque.setPixel32(0, 0, 0x80FF8040);
        opaque.setPixel(1, 0, 0x123456);
        trace("opaque", pixels(opaque), hex(opaque.getPixel(0, 0)));
        var clear:BitmapData = new BitmapData(3, 1, true, 0);
        clear.setPixel32(0, 0, 0x80FF8040);
        clear.setPixel32(1, 0, 0x01FF8040);
        clear.setPixel(2, 0, 0xFF8040);
        trace("transparent", pixels(clear), clear.getPixel(-1, 0), clear.getPixel32(3, 0));

        // getPixels writes each pixel as writeUnsignedInt does: the cursor ends after the last one, so
        // the bytes are rewound before they are read back; setPixels reads from the cursor on and fails
        // (EOFError) when the bytes run out.
        var src:BitmapData = image(2, 2, [0xFFAABBCC, 0xFF010203, 0x80808080, 0x00000001]);
        var bytes:ByteArray = src.getPixels(src.rect);
        trace("getPixels", bytes.length, bytes.position, bytes.bytesAvailable);
        var partly:ByteArray = src.getPixels(new Rectangle(1, 1, 2, 2));
        trace("getPixels outside", partly.length, partly.position);
        bytes.writeUnsignedInt(0xDEADBEEF);
        trace("appended", bytes.length);
        var into:BitmapData = new BitmapData(2, 2, true, 0xFF0000FF);
        attempt("setPixels at the end", function ():* { into.setPixels(into.rect, bytes); });
        trace("setPixels at the end", pixels(into), bytes.position);
        bytes.position = 4;
        into.setPixels(into.rect, bytes);
        trace("setPixels from 4", pixels(into), bytes.position);

        // copyPixels: the alpha image's alpha (+1, out of 256) weighs the source's; mergeAlpha blends with
        // the destination's alpha; the alpha point moves the alpha image under the source.
        var two:BitmapData = image(2, 1, [0xFFFF0000, 0x8000FF00]);
        var mask:BitmapData = image(2, 1, [0x80000000, 0x00000000]);
        var copies:Array = [
            ["alpha image", mask, new Point(), false, 0xFF0000FF],
            ["alpha image merged", mask, new Point(), true, 0xFF0000FF],
            ["alpha image null point", mask, null, true, 0xFF0000FF],
            ["alpha point moved", mask, new Point(1, 0), false, 0xFF0000FF],
            ["merged over half", null, null, true, 0x80000000],
            ["merged over clear", null, null, true, 0],
        ];
        for each (var copy:Array in copies) {
            var dst:BitmapData = new BitmapData(2, 1, true, copy[4]);
            dst.copyPixels(two, two.rect, new Point(), copy[1], copy[2], copy[3]);
            trace("copy", copy[0], pixels(dst));
        }
        var overlap:BitmapData = image(4, 1, [0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004]);
        overlap.copyPixels(overlap, new Rectangle(0, 0, 3, 1), new Point(1, 0));
        trace("copy onto itself", pixels(overlap));

        // threshold with every operation, with and without copying the source; it returns how many passed.
        var levels:BitmapData = image(4, 1, [0x10203040, 0x80808080, 0xFF000000, 0x00FFFFFF]);
        var out:BitmapData = new BitmapData(4, 1, true, 0);
        for each (var op:String in ["<", "<=", ">", ">=", "==", "!="]) {
            out.fillRect(out.rect, 0xAAAAAAAA);
            var answer:* = out.threshold(levels, levels.rect, new Point(), op, 0x80808080, 0xFF00FF00, 0xFFFFFFFF, true);
            var copied:String = pixels(out);
            out.fillRect(out.rect, 0xAAAAAAAA);
            out.threshold(levels, levels.rect, new Point(), op, 0x80000000, 0xFF00FF00, 0xFF000000, false);
            trace("threshold", op, answer, copied, "|", pixels(out));
        }

        // compare: sizes first, then an image of differences (alpha alone differing gives white).
        var left:BitmapData = image(3, 1, [0xFF102030, 0xC8112233, 0xFF102030]);
        var right:BitmapData = image(3, 1, [0xFF102030, 0x64112233, 0xFF203040]);
        trace("compare", pixels(BitmapData(left.compare(right))), left.compare(new BitmapData(4, 1)),
              left.compare(new BitmapData(3, 2)));
        trace("compare opaque", pixels(BitmapData(new BitmapData(1, 1, false, 0x102030).compare(image(1, 1, [0x10102030])))));
        attempt("compare null", function ():* { return left.compare(null); });

        // Colour bounds: found or not found; an opaque image ignores the mask's alpha, not the colour's.
        var spot:BitmapData = new BitmapData(4, 4, true, 0);
        spot.setPixel32(2, 1, 0xFFFF0000);
        var solid:BitmapData = new BitmapData(2, 2, false, 0xFF0000);
        trace("bounds", spot.getColorBoundsRect(0xFFFFFFFF, 0xFFFF0000), spot.getColorBoundsRect(0xFFFFFFFF, 0xFFFF0000, false),
              spot.getColorBoundsRect(0, 0, false), spot.getColorBoundsRect(0, 1, false),
              solid.getColorBoundsRect(0xFFFFFFFF, 0xFF0000), solid.getColorBoundsRect(0xFFFFFFFF, 0xFFFF0000));

        // Hit tests of an image standing at (10, 10): alphas 255, 10, 0 and 1.
        var hit:BitmapData = image(2, 2, [0xFF000000, 0x0A000000, 0, 0x01000000]);
        var at:Point = new Point(10, 10);
        var faint:BitmapData = image(1, 1, [0x0A000000]);
        trace("hit points", hit.hitTest(at, 1, new Point(10, 10)), hit.hitTest(at, 11, new Point(11, 10)),
              hit.hitTest(at, 0, new Point(10, 11)), hit.hitTest(at, 0, new Point(11, 11)));
        trace("hit rectangles", hit.hitTest(at, 1, new Rectangle(10, 10, 1, 1)), hit.hitTest(at, 1, new Rectangle(0, 0, 10, 10)),
              hit.hitTest(at, 2, new Rectangle(11, 10, 1, 2)));
        trace("hit images", hit.hitTest(at, 1, faint, at, 10), hit.hitTest(at, 1, faint, at, 11),
              hit.hitTest(at, 1, faint, new Point(11, 10), 1), hit.hitTest(new Point(), 1, faint));
        attempt("hit other", function ():* { return hit.hitTest(at, 1, "x"); });

        // The generators depend on their seed alone: values worked out from the generator rules.
        var noisy:BitmapData = new BitmapData(2, 2, true, 0);
        noisy.noise(42);
        var grey:BitmapData = new BitmapData(2, 2, true, 0);
        grey.noise(42, 0, 255, 7, true);
        trace("noise", pixels(noisy), "|", pixels(grey));
        var cloud:BitmapData = new BitmapData(3, 2, true, 0);
        cloud.perlinNoise(4, 4, 2, 7, false, true, 15, false, null);
        trace("perlin", pixels(cloud));
        var dissolved:BitmapData = new BitmapData(10, 10, true, 0);
        var next:int = dissolved.pixelDissolve(new BitmapData(10, 10, true, 0xFFFF0000), dissolved.rect, new Point(), 1, 5);
        var picked:Array = [];
        for (var i:int = 0; i < 100; ++i)
            if (dissolved.getPixel32(i % 10, int(i / 10)) != 0) picked.push(i);
        trace("dissolve", next, picked);
    }
}
}
