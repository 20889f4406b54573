package {
public class DeleteResults {}
}
import flash.utils.Dictionary;
// What delete answers: true for a name the object does not hold (it is gone either way), false
// for a fixed member or any name of a sealed object.
dynamic class Open {
    public var fixed:int = 1;
    public function method():int { return 2; }
}
class Closed {
    public var fixed:int = 1;
}
var o:Object = {a: 1};
trace("object", delete o.a, delete o.a, delete o.missing, delete o[7], "a" in o);
var a:Array = [1, 2, 3];
trace("array", delete a[1], delete a[1], delete a[10], delete a.extra, a.length, 1 in a);
var d:Open = new Open();
d.extra = 3;
trace("dynamic class", delete d.fixed, d.fixed, delete d.method, delete d.extra, delete d.extra, delete d.none);
var c:Object = new Closed();
trace("sealed class", delete c.fixed, delete c.none, c.fixed);
var key:Object = {};
var dict:Dictionary = new Dictionary();
dict[key] = 1;
trace("dictionary", delete dict[key], delete dict[key], delete dict["never"], key in dict);
