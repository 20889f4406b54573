package {
import flash.display.BitmapData;
import flash.display.Sprite;
import flash.geom.Point;
import flash.geom.Rectangle;

// Sizes an image cannot have fail as the image is made, a disposed image as it is used; an opaque image has alpha
// FF whatever it is given; reads and writes outside the image; pixels read back as they were set.
public class BitmapLimits extends Sprite {
    private static function hex(v:uint):String {
        var s:String = v.toString(16);
        while (s.length < 8) s = "0" + s;
        return s;
    }
    private static function attempt(label:String, f:Function):void {
        try {
            trace(label, f());
        } catch (e:Error) {
            trace(label, e.name, e.errorID);
        }
    }

    public function BitmapLimits() {
        // Sizes an image cannot have are refused as it is made.
        var sizes:Array = [[0, 0], [0, 5], [5, 0], [-1, 5], [5, -1], [100000, 100000], [NaN, 2], [1, 1], ["3", "4"]];
        for each (var size:Array in sizes)
            attempt("make " + size.join("x"), function ():String {
                new BitmapData(size[0], size[1]);
                return "made";
            });
        for each (size in sizes.slice(-2))
            attempt("use " + size.join("x"), function ():String {
                var made:BitmapData = new BitmapData(size[0], size[1]);
                return made.width + "x" + made.height + " " + hex(made.getPixel32(0, 0));
            });

        var fills:Array = [[true, 0x80FF0000], [true, 0xFF123456], [false, 0x00123456],
                           [false, 0x80ABCDEF]];
        for each (var fill:Array in fills) {
            var filled:BitmapData = new BitmapData(2, 1, fill[0], fill[1]);
            trace("fill", fill[0], hex(fill[1]), hex(filled.getPixel32(1, 0)), hex(filled.getPixel(1, 0)), filled.transparent);
        }
        var plain:BitmapData = new BitmapData(4, 3);
        trace("plain", plain.width, plain.height, plain.rect, plain.transparent, hex(plain.getPixel32(3, 2)));

        var gone:BitmapData = new BitmapData(3, 2, true, 0xFF112233);
        gone.dispose();
        var uses:Array = [
            ["transparent", function ():* { return gone.transparent; }],
            ["getPixel32", function ():* { return gone.getPixel32(0, 0); }],
            ["setPixel32", function ():* { gone.setPixel32(0, 0, 0); }],
            ["fillRect", function ():* { gone.fillRect(new Rectangle(0, 0, 1, 1), 0); }],
            ["clone", function ():* { return gone.clone(); }],
            ["as source", function ():* { plain.copyPixels(gone, new Rectangle(0, 0, 1, 1), new Point()); }],
        ];
        for each (var step:Array in uses) attempt("disposed " + step[0], step[1]);

        // Opaque images: alpha is always FF; setPixel keeps the colour's alpha, which is FF.
        var opaque:BitmapData = new BitmapData(3, 1, false, 0);
        opaque.setPixel32(0, 0, 0x80FF8040);
        opaque.setPixel32(1, 0, 0x00123456);
        opaque.setPixel(2, 0, 0xAB123456);
        trace("opaque", hex(opaque.getPixel32(0, 0)), hex(opaque.getPixel32(1, 0)), hex(opaque.getPixel32(2, 0)),
              hex(opaque.getPixel(0, 0)));

        // Outside the image reads give 0 and writes do nothing.
        var small:BitmapData = new BitmapData(2, 2, true, 0xFF0000FF);
        small.setPixel32(-1, 0, 0xFFFFFFFF);
        small.setPixel32(2, 1, 0xFFFFFFFF);
        small.setPixel(0, 2, 0xFFFFFF);
        small.setPixel(0, -1, 0xFFFFFF);
        trace("outside", small.getPixel32(-1, 0), small.getPixel32(2, 0), small.getPixel32(0, 2), small.getPixel32(0, -1),
              small.getPixel(2, 2), hex(small.getPixel32(0, 0)), hex(small.getPixel32(1, 1)));

        // Pixels read back as they were set where no precision is lost to alpha.
        var colours:Array = [0x00000000, 0xFF123456, 0x80FF0000, 0x80FF00FF, 0x01FF00FF, 0x40000000];
        var trip:BitmapData = new BitmapData(1, 1, true, 0);
        for each (var c:uint in colours) {
            trip.setPixel32(0, 0, c);
            trace("trip", hex(c), hex(trip.getPixel32(0, 0)), hex(trip.getPixel(0, 0)));
        }
    }
}
}
