package links {
import flash.display.Bitmap;

// Bound to the 2 x 2 image view.png: (1, 2, 3), (4, 5, 6) over (7, 8, 9), (10, 11, 12).
[Embed(source="view.png")]
public class TileView extends Bitmap {
}
}
