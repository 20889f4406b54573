package {
import flash.display.Sprite;

// Objects that hold themselves and the array that keeps them, made until the memory budget
// refuses one (MemoryError 1000, left to the player). Only a collection could give a cycle back,
// and none is garbage here.
public class CyclesPastTheBudget extends Sprite {
    public function CyclesPastTheBudget() {
        var kept:Array = [];
        for (var n:int = 0; ; ++n) {
            var o:Object = {owner: kept, n: n};
            o.self = o;
            kept.push(o);
        }
    }
}
}
