package links {
import flash.display.BitmapData;

// Bound to the 3 x 2 image tiles.png: red, green, blue over (16, 32, 48), clear, white.
[Embed(source="tiles.png")]
public class Tiles extends BitmapData {
    public function Tiles(width:int, height:int) {
        super(width, height);
    }
}
}
