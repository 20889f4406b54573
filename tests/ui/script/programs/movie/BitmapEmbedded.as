package {
import flash.display.Bitmap;
import flash.display.BitmapData;
import flash.display.Sprite;

// An image embedded in the movie becomes a Bitmap's pixels: the loader reads the image tag, and a
// BitmapData over it reads the image's own pixels (3 x 2, made by hand: red; green at half alpha;
// blue at alpha 0, which shows no colour; a dark blue-grey; white; and a near-black at a quarter
// alpha) until it is written to, when it takes a copy of its own.
public class BitmapEmbedded extends Sprite {
    [Embed(source="images/Tiles.png")]
    private static const Tiles:Class;

    private static function hex(v:uint):String {
        var s:String = v.toString(16);
        while (s.length < 8) s = "0" + s;
        return s;
    }

    public function BitmapEmbedded() {
        var shown:Bitmap = new Tiles();
        var pixels:BitmapData = shown.bitmapData;
        // A library image's object is made with size 0 x 0; its size is the image's once its pixels are used.
        trace("size before", pixels.width, pixels.height);
        for (var y:int = 0; y < 2; ++y)
            trace("row", y, hex(pixels.getPixel32(0, y)), hex(pixels.getPixel32(1, y)), hex(pixels.getPixel32(2, y)));
        trace("size after", pixels.width, pixels.height, pixels.transparent);
        pixels.setPixel32(0, 0, 0xFF010203);
        trace("written", hex(pixels.getPixel32(0, 0)), hex(pixels.getPixel32(1, 1)), hex(new Tiles().bitmapData.getPixel32(0, 0)));
    }
}
}
