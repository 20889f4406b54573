package {
import helpers.Registry;
public class ScriptInitOnce {}
}
import helpers.Registry;

trace("first add", Registry.add("a"));
trace("second add", Registry.add("b"));
trace(Registry.entries.join(","));

var initRuns:int = 0;
function touch():int {
    initRuns++;
    return Registry.entries.length;
}
trace(touch(), touch(), initRuns);
