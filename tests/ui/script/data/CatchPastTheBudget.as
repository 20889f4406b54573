package {
import flash.display.Sprite;

// Small objects kept until the memory budget refuses one: the heap is full to the budget when
// the MemoryError is raised, and the script still catches it, lets the objects go and goes on.
public class CatchPastTheBudget extends Sprite {
    public function CatchPastTheBudget() {
        try {
            var a:Array = [];
            while (true) a.push({});
        } catch (e:Error) {
            trace(e.errorID);
            a = null;
        }
        trace("after");
    }
}
}
