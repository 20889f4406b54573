package {
import flash.display.Sprite;
import flash.utils.setInterval;

// Loaded by LoaderStop: its code keeps an interval timer running after it is constructed.
public class LoaderStopDropped extends Sprite {
    private var ticks:int = 0;

    public function LoaderStopDropped() {
        setInterval(tick, 1);
        trace("Dropped constructed");
    }

    private function tick():void {
        trace("Dropped tick", ++ticks);
    }
}
}
