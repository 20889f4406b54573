package {
import flash.display.Sprite;
import flash.errors.MemoryError;
import flash.utils.Dictionary;

// Dictionaries, strong and weak, given number keys until the memory budget refuses one. The keys
// take no memory of their own: only the dictionary's table grows. Once the full one is let go a
// new one has room again.
public class DictionariesPastTheBudget extends Sprite {
    private static function describe(e:Error):String {
        return e.errorID + (e is MemoryError ? " MemoryError" : " " + e.name);
    }

    private static function fill(d:Dictionary, keys:int):String {
        var n:int = 0;
        try {
            for (n = 0; n < keys; ++n) d[n] = n;
        } catch (e:Error) {
            return "stopped by " + describe(e);
        }
        return "all " + keys + " keys stored";
    }

    public function DictionariesPastTheBudget() {
        for each (var weak:Boolean in [false, true]) {
            var d:Dictionary = new Dictionary(weak);
            trace((weak ? "weak " : "strong ") + fill(d, 1000000));
            d = new Dictionary(weak);
            trace("again " + fill(d, 1000));
            d = null;
        }
    }
}
}
