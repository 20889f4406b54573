package {
import flash.display.BitmapData;
import flash.display.Sprite;
import flash.geom.ColorTransform;
import flash.geom.Point;
import flash.geom.Rectangle;

// Pixel transfers between images: rectangles and points partly outside either image are clipped,
// channels copied between each pair, merges weighed by their multipliers, colour transforms
// clamped, palette maps summed, scrolls and fills. Pixels are opaque or fully clear, so every
// value reads back as written.
public class BitmapTransfers extends Sprite {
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

    public function BitmapTransfers() {
        var fills:Array = [new Rectangle(-1, -1, 2, 2), new Rectangle(2, 1, 5, 5), new Rectangle(3, 0, 1, 1), new Rectangle(1, 1, 0, 1), new Rectangle(1, 1, -1, 1)];
        for each (var r:Rectangle in fills) {
            var filled:BitmapData = new BitmapData(3, 2, true, 0);
            filled.fillRect(r, 0xFF00FF00);
            trace("fill", r, pixels(filled));
        }

        // Source 3 x 2 numbered 1..6; copies into a clear 3 x 2 image.
        var src:BitmapData = image(3, 2, [0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006]);
        var copies:Array = [
            [new Rectangle(0, 0, 3, 2), new Point(0, 0)],
            [new Rectangle(0, 0, 2, 2), new Point(-1, -1)],
            [new Rectangle(0, 0, 3, 2), new Point(2, 1)],
            [new Rectangle(1, 1, 5, 5), new Point(0, 0)],
            [new Rectangle(-1, 0, 2, 1), new Point(0, 0)],
            [new Rectangle(0, 0, 3, 2), new Point(3, 0)],
        ];
        for each (var c:Array in copies) {
            var into:BitmapData = new BitmapData(3, 2, true, 0);
            into.copyPixels(src, c[0], c[1]);
            trace("copy", c[0], c[1], pixels(into));
        }
        // Without mergeAlpha the source's alpha replaces the target's; with it, a clear source
        // pixel leaves the target as it was.
        var holes:BitmapData = image(2, 1, [0, 0xFFFF0000]);
        for each (var merge:Boolean in [false, true]) {
            var under:BitmapData = new BitmapData(2, 1, true, 0xFF0000FF);
            under.copyPixels(holes, holes.rect, new Point(), null, null, merge);
            // Onto an opaque image only the merged copy is shown.
            var solid:BitmapData = new BitmapData(2, 1, false, 0xFF0000FF);
            solid.copyPixels(holes, holes.rect, new Point(), null, null, merge);
            trace("copy merge", merge, pixels(under), "|", merge ? pixels(solid) : "-");
        }
        var fromOpaque:BitmapData = new BitmapData(2, 1, true, 0);
        fromOpaque.copyPixels(new BitmapData(1, 1, false, 0x00123456), new Rectangle(0, 0, 1, 1), new Point(1, 0));
        trace("copy from opaque", pixels(fromOpaque));

        // Channel 1 red, 2 green, 4 blue, 8 alpha.
        var from:BitmapData = image(1, 1, [0xFFFF0080]);
        var names:Object = {1: "r", 2: "g", 4: "b", 8: "a"};
        for each (var s:uint in [1, 2, 4, 8]) {
            var line:Array = [];
            for each (var d:uint in [1, 2, 4, 8]) {
                // A green (00) or blue (80) alpha would be read back through alpha: left out.
                if (d == 8 && (s == 2 || s == 4)) continue;
                var to:BitmapData = image(1, 1, [0xFF102030]);
                to.copyChannel(from, to.rect, new Point(), s, d);
                line.push(names[d] + "=" + pixels(to));
            }
            trace("channel", names[s], line.join(" "));
        }
        var opaque:BitmapData = new BitmapData(1, 1, false, 0x102030);
        opaque.copyChannel(from, opaque.rect, new Point(), 2, 8);
        var fromSolid:BitmapData = image(1, 1, [0]);
        fromSolid.copyChannel(new BitmapData(1, 1, false, 0x102030), fromSolid.rect, new Point(), 8, 8);
        trace("channel opaque", pixels(opaque), pixels(fromSolid));
        var wide:BitmapData = image(3, 1, [0xFF000000, 0xFF000000, 0xFF000000]);
        wide.copyChannel(image(2, 1, [0xFFAA0000, 0xFFBB0000]), new Rectangle(0, 0, 2, 1), new Point(2, 0), 1, 4);
        trace("channel clipped", pixels(wide));

        // merge: (source * m + target * (256 - m)) / 256 per channel.
        var top:BitmapData = image(1, 1, [0xFF800000]);
        for each (var m:Array in [[0, 0, 0, 0], [256, 256, 256, 256], [0x40, 0x40, 0x40, 0x40], [0x80, 0, 0x20, 0xFF]]) {
            var base:BitmapData = image(1, 1, [0xFF0080FF]);
            base.merge(top, base.rect, new Point(), m[0], m[1], m[2], m[3]);
            trace("merge", m.join(","), pixels(base));
        }

        // colorTransform: each channel times its multiplier plus its offset, held to 0..255.
        var transforms:Array = [
            new ColorTransform(),
            new ColorTransform(0.5, 2, 0, 1, 0, 0, 0, 0),
            new ColorTransform(1, 1, 1, 1, 200, -255, 16, 0),
            new ColorTransform(0, 0, 0, 1, 255, 255, 255, 0),
        ];
        for each (var t:ColorTransform in transforms) {
            var tinted:BitmapData = image(2, 1, [0xFF804020, 0xFF804020]);
            tinted.colorTransform(new Rectangle(1, -1, 5, 5), t);
            trace("transform", t, pixels(tinted));
        }

        // paletteMap: the four tables' entries are added; a missing table passes its channel on.
        var reds:Array = [], greens:Array = [], blues:Array = [], alphas:Array = [];
        for (var i:int = 0; i < 256; ++i) {
            reds.push(i << 8);
            greens.push(i);
            blues.push(i << 16);
            alphas.push(0xFF000000);
        }
        reds[0x10] = 0x00000001;
        blues[0x30] = 0x00000002;
        var mapped:BitmapData = image(2, 1, [0xFF102030, 0xFF405060]);
        mapped.paletteMap(mapped, mapped.rect, new Point(), reds, greens, blues, alphas);
        var partly:BitmapData = image(2, 1, [0xFF102030, 0xFF405060]);
        partly.paletteMap(partly, new Rectangle(1, 0, 1, 1), new Point(1, 0), null, null, blues);
        trace("palette", pixels(mapped), "|", pixels(partly));

        // scroll moves the pixels; what is uncovered keeps its old pixels.
        for each (var by:Array in [[1, 0], [-1, 1], [0, -1], [5, 0], [0, 0]]) {
            var scrolled:BitmapData = image(3, 2, [0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006]);
            scrolled.scroll(by[0], by[1]);
            trace("scroll", by.join(","), pixels(scrolled));
        }

        // floodFill: a fill of the colour already there, or outside the image, changes nothing.
        var flood:BitmapData = image(3, 1, [0xFF000000, 0xFFFFFFFF, 0xFF000000]);
        flood.floodFill(0, 0, 0xFF000000);
        flood.floodFill(5, 0, 0xFFFF0000);
        flood.floodFill(-1, 0, 0xFFFF0000);
        trace("flood", pixels(flood));
        flood.floodFill(1, 0, 0xFF00FF00);
        var solidFlood:BitmapData = new BitmapData(2, 1, false, 0);
        solidFlood.floodFill(0, 0, 0x00ABCDEF);
        trace("flood", pixels(flood), "|", pixels(solidFlood));
    }
}
}
