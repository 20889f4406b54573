package mx.core {
import flash.display.Bitmap;
import flash.display.BitmapData;

// The base the compiler gives the class of an embedded image.
public class BitmapAsset extends Bitmap {
    public function BitmapAsset(bitmapData:BitmapData = null, pixelSnapping:String = "auto", smoothing:Boolean = false) {
        super(bitmapData, pixelSnapping, smoothing);
    }
}
}
