package links {
import flash.display.BitmapData;

// A subclass bound to no image: its pixels are its own.
public class Unbound extends BitmapData {
    public function Unbound(width:int, height:int) {
        super(width, height, false, 0xFF336699);
    }
}
}
