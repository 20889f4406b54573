package {
import flash.display.Sprite;
import flash.utils.setInterval;

// Loaded by LoaderStop: its code keeps an interval timer running after it is constructed.
public class LoaderStopKept extends Sprite {
    private var ticks:int = 0;

    public function LoaderStopKept() {
        setInterval(tick, 1);
        trace("Kept constructed");
    }

    private function tick():void {
        trace("Kept tick", ++ticks);
    }
}
}
