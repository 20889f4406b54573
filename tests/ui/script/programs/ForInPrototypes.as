package {
public class ForInPrototypes {}
}

// for-in and for-each list the object's own dynamic names, then those of every prototype its
// lookups pass through (each class of its chain, nearest first), a shadowed name once.
dynamic class Base {}
dynamic class Middle extends Base {}
dynamic class Leaf extends Middle {}

function names(o:Object):String {
    var all:Array = [];
    for (var k:String in o) all.push(k);
    all.sort();
    return all.join(",");
}

function values(o:Object):String {
    var all:Array = [];
    for each (var v:* in o) all.push(v);
    all.sort();
    return all.join(",");
}

Base.prototype.fromBase = "base";
Base.prototype.shared = "base shared";
Middle.prototype.fromMiddle = "middle";
Middle.prototype.shared = "middle shared";
Leaf.prototype.fromLeaf = "leaf";

var leaf:Leaf = new Leaf();
leaf.own = "own";
leaf.fromBase = "own base";
trace(names(leaf));
trace(values(leaf));
trace(names(new Middle()));
trace(values(new Middle()));
trace(names(new Base()));
var plain:Object = {a: 1};
trace(names(plain));
delete Middle.prototype.shared;
trace(values(new Leaf()));
trace(names(Leaf.prototype));
