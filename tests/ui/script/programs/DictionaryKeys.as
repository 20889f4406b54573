package {
public class DictionaryKeys {}
}

import flash.utils.Dictionary;

// Dictionary keys as scripts see them: numbers and numeric texts folded to one key, other texts
// kept apart, objects by identity, NaN never found, and a table that keeps every entry while it
// grows and loses some.

function keys(d:Dictionary):String {
    var names:Array = [];
    for (var k:* in d) names.push(typeof k + ":" + String(k));
    names.sort();
    return names.join(",");
}

function count(d:Dictionary):int {
    var n:int = 0;
    for (var k:* in d) n++;
    return n;
}

var d:Dictionary = new Dictionary();
var one:int = 1;
var oneNumber:Number = 1.0;
var oneUnsigned:uint = 1;
d[one] = "int";
d[oneNumber] = "number";
d[oneUnsigned] = "uint";
d["1"] = "string";
d["1.00"] = "padded";
trace("one key", count(d), d[1], d["1."], d["01"], d[oneNumber], keys(d));
var zero:Number = -0;
d[zero] = "minus zero";
trace("zero", d[0], d["0"], d["0.0"], count(d));
var fraction:Number = 1.5;
var minus:Number = -1;
d["1.5"] = "text";
d[fraction] = "fraction";
d["-1"] = "minus text";
d[minus] = "minus";
d["1e0"] = "exponent";
d[""] = "empty";
trace("separate", count(d), d["1.5"], d[fraction], d["-1"], d[minus], d["1e0"], d[""]);
trace("keys", keys(d));

var a:Object = {v: 1};
var b:Object = {v: 1};
var objects:Dictionary = new Dictionary();
objects[a] = "a";
objects[b] = "b";
objects[a] = "a again";
objects[null] = "null";
objects[undefined] = "undefined";
objects[true] = "true";
trace("objects", count(objects), objects[a], objects[b], objects[null], objects[undefined], objects[true]);
var foundA:Boolean = false;
for (var key:* in objects) if (key === a) foundA = true;
trace("key object", foundA, a in objects, {v: 1} in objects);
trace("deleted", delete objects[a], delete objects[a], count(objects), a in objects, objects[a]);

var nan:Number = NaN;
var nans:Dictionary = new Dictionary();
nans[nan] = 1;
nans[nan] = 2;
trace("nan", count(nans), nans[nan], nan in nans, delete nans[nan], count(nans), keys(nans));

function grow():void {
    var many:Dictionary = new Dictionary();
    var made:Array = [];
    for (var i:int = 0; i < 20; i++) {
        var o:Object = {};
        made.push(o);
        many[o] = i;
        many[i * 10] = -i;
    }
    var kept:Boolean = count(many) == 40;
    for (i = 0; i < 20; i++) kept = kept && many[made[i]] == i && many[i * 10] == -i;
    for (i = 0; i < 20; i += 2) delete many[made[i]];
    for (i = 0; i < 20; i++) kept = kept && many[made[i]] === (i % 2 == 1 ? i : undefined);
    trace("rebuilt", kept, count(many));
    var values:int = 0;
    for each (var v:* in many) values += v;
    trace("values", values);
}
grow();

// Every entry that for-in lists is enumerable, whatever its key.
var listed:Dictionary = new Dictionary();
var objectKey:Object = {};
listed[objectKey] = 1;
listed.word = 2;
listed[3] = 3;
trace("enumerable", listed.propertyIsEnumerable(objectKey), listed.propertyIsEnumerable("word"),
      listed.propertyIsEnumerable(3), listed.propertyIsEnumerable("3"), listed.propertyIsEnumerable("absent"),
      listed.propertyIsEnumerable({}));
