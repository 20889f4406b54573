package {
import flash.display.Sprite;
import flash.errors.IllegalOperationError;

// The name of an object the timeline placed (the root is one) cannot be changed by script: the
// attempt raises IllegalOperationError 2078 and the name stays. An object made by script takes
// any name.
public class TimelineNames extends Sprite {
    public function TimelineNames() {
        var before:String = name;
        try {
            name = "renamed";
            trace("renamed to", name);
        } catch (e:IllegalOperationError) {
            trace("refused", e.errorID, e is IllegalOperationError, name == before);
        } catch (e:Error) {
            trace("wrong error", e.errorID, e.name);
        }
        var made:Sprite = new Sprite();
        addChild(made);
        made.name = "made";
        trace("script-made", made.name, getChildByName("made") == made);
    }
}
}
