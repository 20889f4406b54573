package links {
// Bound to nothing itself: it shows the image of the class it extends.
public class WideView extends TileView {
    public function WideView() {
        super();
        scaleX = 2;
    }
}
}
