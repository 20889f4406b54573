package {
public class PropertySites {}
}

dynamic class Bag {
    public var value:int = 7;
}

// One read site and one write site meet plain objects with and without the name, a name only
// their prototype holds, a fixed slot of the same name and an array.
function read(o:*):String {
    return String(o.value);
}

function write(o:*, v:*):void {
    o.value = v;
}

Object.prototype.shared = "from prototype";
function readShared(o:*):String {
    return String(o.shared);
}

var plain:Object = {value: 1};
var empty:Object = {};
var bag:Bag = new Bag();
var list:Array = [1, 2];
var receivers:Array = [plain, empty, plain, bag, list, plain, empty];
for (var i:int = 0; i < receivers.length; i++) trace(i, read(receivers[i]));

write(plain, 2);
write(plain, "two");
write(empty, 3);
write(bag, "9");
write(list, 4);
trace(read(plain), read(empty), read(bag), read(list));

// A deleted name falls back to what the prototype gives; a name added again is found again.
delete plain.value;
trace(read(plain));
Object.prototype.value = "proto value";
trace(read(plain), read(empty));
write(plain, 5);
trace(read(plain));

var own:Object = {shared: "own"};
trace(readShared(own), readShared(empty), readShared(own));
delete own.shared;
trace(readShared(own));
