package {
import flash.display.BitmapData;
import flash.display.Sprite;
import flash.geom.Point;
import flash.geom.Rectangle;
import flash.utils.ByteArray;
import flash.utils.Endian;

// What BitmapData answers: threshold counts with and without the source copied, compare's codes,
// colour bounds, hit tests against points, rectangles and images, pixels out as bytes and vectors
// and back in (in either byte order, with too little data), clones and locks. Pixels are opaque or
// fully clear, so every value reads back as written.
public class BitmapQueries extends Sprite {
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
    private static function image(w:int, h:int, values:Array, transparent:Boolean = true):BitmapData {
        var bd:BitmapData = new BitmapData(w, h, transparent, 0);
        for (var i:int = 0; i < values.length; ++i) bd.setPixel32(i % w, int(i / w), values[i]);
        return bd;
    }

    public function BitmapQueries() {
        // threshold returns how many pixels passed; without copySource (the default) the others
        // keep the target's pixels.
        var levels:BitmapData = image(4, 1, [0xFF000010, 0xFF000080, 0xFF0000F0, 0xFF800000]);
        var tests:Array = [
            [">", 0x70, 0xFF, null, levels.rect, new Point()],
            [">", 0x70, 0xFF, true, levels.rect, new Point()],
            ["==", 0xFF800000, 0xFFFF0000, false, levels.rect, new Point()],
            ["<", 0, 0xFFFFFFFF, true, levels.rect, new Point()],
            ["!=", 0, 0, false, levels.rect, new Point()],
            ["<=", 0xFF000080, 0xFFFFFFFF, true, levels.rect, new Point()],
            [">=", 0, 0, false, new Rectangle(2, 0, 5, 1), new Point()],
            [">=", 0, 0, false, levels.rect, new Point(-3, 0)],
        ];
        for each (var t:Array in tests) {
            var out:BitmapData = new BitmapData(4, 1, true, 0xFFAAAAAA);
            var passed:uint = t[3] == null
                ? out.threshold(levels, t[4], t[5], t[0], t[1], 0xFFFF0000, t[2])
                : out.threshold(levels, t[4], t[5], t[0], t[1], 0xFFFF0000, t[2], t[3]);
            trace("threshold", t[0], hex(t[1]), hex(t[2]), t[3], t[4], t[5], passed, pixels(out));
        }

        // compare: equal images give 0; sizes that differ give -3 (width) before -4 (height).
        var a:BitmapData = image(2, 1, [0xFF102030, 0xFF405060]);
        trace("compare", a.compare(a.clone()), a.compare(a), a.compare(new BitmapData(3, 1)), a.compare(new BitmapData(2, 2)),
              a.compare(new BitmapData(3, 2)), a.compare(image(2, 1, [0xFF102030, 0xFF405061])) is BitmapData);

        var spots:BitmapData = new BitmapData(4, 3, true, 0);
        spots.setPixel32(1, 1, 0xFFFF0000);
        spots.setPixel32(2, 2, 0xFFFF0000);
        spots.setPixel32(3, 0, 0xFF00FF00);
        var bounds:Array = [[0xFFFFFFFF, 0xFFFF0000, true], [0xFF000000, 0xFF000000, true], [0xFF000000, 0, false],
                            [0xFF000000, 0, true], [0xFFFFFFFF, 0xFF0000FF, true], [0, 0, true], [0, 0, false]];
        for each (var b:Array in bounds)
            trace("bounds", hex(b[0]), hex(b[1]), b[2], spots.getColorBoundsRect(b[0], b[1], b[2]));

        // Hit tests of an image standing at (10, 10) whose only opaque pixel is (11, 11).
        var hit:BitmapData = image(2, 2, [0, 0, 0, 0xFF000000]);
        var at:Point = new Point(10, 10);
        var block:BitmapData = image(2, 2, [0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000]);
        trace("hit", hit.hitTest(at, 1, new Rectangle(11, 11, 5, 5)), hit.hitTest(at, 1, new Rectangle(5, 5, 6, 6)),
              hit.hitTest(at, 1, new Rectangle(5, 5, 7, 7)), hit.hitTest(at, 1, new Point(9, 9)),
              hit.hitTest(at, 1, new Point(11, 11)));
        trace("hit images", hit.hitTest(at, 1, block, new Point(12, 12)), hit.hitTest(at, 1, block, new Point(11, 11)),
              hit.hitTest(at, 1, block, new Point(10, 10)), hit.hitTest(at, 1, image(1, 1, [0xFF000000]), new Point(10, 11)));

        // Bytes are big-endian words unless the array says otherwise; the cursor moves past what is read.
        var src:BitmapData = image(2, 1, [0xFF1234FF, 0x80FF00FF]);
        var bytes:ByteArray = src.getPixels(src.rect);
        trace("bytes", bytes.length, bytes.position, [bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]]);
        bytes.endian = Endian.LITTLE_ENDIAN;
        bytes.position = 0;
        var swapped:BitmapData = new BitmapData(2, 1, true, 0);
        swapped.setPixels(swapped.rect, bytes);
        trace("little-endian", pixels(swapped), bytes.position);
        var five:ByteArray = new ByteArray();
        five.writeUnsignedInt(0xFF00FF00);
        five.writeByte(1);
        five.position = 0;
        var short:BitmapData = new BitmapData(2, 1, true, 0);
        try {
            short.setPixels(short.rect, five);
            trace("short", "no error");
        } catch (e:Error) {
            trace("short", e.name, e.errorID, five.position, pixels(short));
        }
        five.position = 0;
        var clipped:BitmapData = new BitmapData(2, 1, true, 0);
        clipped.setPixels(new Rectangle(1, 0, 5, 5), five);
        trace("clipped", pixels(clipped), five.position);

        var v:Vector.<uint> = src.getVector(src.rect);
        trace("vector", v.length, hex(v[0]), hex(v[1]));
        v.length = 1;
        var fromVector:BitmapData = new BitmapData(2, 1, true, 0);
        try {
            fromVector.setVector(fromVector.rect, v);
            trace("short vector", "no error");
        } catch (e:Error) {
            trace("short vector", e.name);
        }

        // A clone keeps the flags and the pixels, and is an image of its own.
        var opaque:BitmapData = image(2, 1, [0xFF102030, 0x00405060], false);
        var copy:BitmapData = opaque.clone();
        copy.setPixel32(0, 0, 0xFF000000);
        trace("clone", copy.transparent, copy.width, copy.height, pixels(copy), pixels(opaque));

        // Writes between lock and unlock are read back at once.
        var locked:BitmapData = new BitmapData(1, 1, true, 0);
        locked.lock();
        locked.setPixel32(0, 0, 0xFF00FF00);
        trace("locked", pixels(locked));
        locked.unlock();
        locked.unlock(new Rectangle(0, 0, 1, 1));
        trace("unlocked", pixels(locked));
    }
}
}
