package {
import flash.display.Bitmap;
import flash.display.BitmapData;
import flash.display.Sprite;
import links.TileView;
import links.Tiles;
import links.Unbound;
import links.WideView;

// Classes bound to images the movie's library holds: a BitmapData subclass takes the image's pixels
// (its size arguments stand until they exist), a Bitmap subclass shows a BitmapData of its image.
public class BitmapLinks extends Sprite {
    private static function hex(v:uint):String {
        return v.toString(16);
    }

    public function BitmapLinks() {
        var tiles:Tiles = new Tiles(0, 0);
        trace("tiles before", tiles.width, tiles.height, tiles is BitmapData);
        trace("tiles pixels", hex(tiles.getPixel32(0, 0)), hex(tiles.getPixel32(1, 0)), hex(tiles.getPixel32(2, 0)),
              hex(tiles.getPixel32(0, 1)), hex(tiles.getPixel32(1, 1)), hex(tiles.getPixel32(2, 1)));
        trace("tiles after", tiles.width, tiles.height, tiles.transparent);
        var sized:Tiles = new Tiles(40, 30);
        trace("sized", sized.width, sized.height, sized.rect, hex(sized.getPixel32(2, 1)), sized.width, sized.height);
        tiles.setPixel32(0, 0, 0xFF010203);
        trace("own copy", hex(tiles.getPixel32(0, 0)), hex(new Tiles(0, 0).getPixel32(0, 0)));

        var unbound:Unbound = new Unbound(2, 2);
        trace("unbound", unbound.width, unbound.height, hex(unbound.getPixel32(1, 1)));

        var view:TileView = new TileView();
        trace("view", view.bitmapData != null, view.bitmapData is Tiles, view.bitmapData.width, view.width, view.height);
        trace("view pixels", hex(view.bitmapData.getPixel32(0, 0)), hex(view.bitmapData.getPixel32(1, 1)),
              view.bitmapData.width, view.bitmapData.height);
        var wide:WideView = new WideView();
        trace("wide", wide.width, wide.height, hex(wide.bitmapData.getPixel(1, 0)), wide.bitmapData != view.bitmapData);
        addChild(wide);

        var plain:Bitmap = new Bitmap();
        trace("plain", plain.bitmapData);
    }
}
}
