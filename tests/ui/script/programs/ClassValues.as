package {
public class ClassValues {}
}
import flash.utils.getQualifiedClassName;
import flash.utils.getQualifiedSuperclassName;

// Class objects as values: their text, prototype and constructor links, construction through
// variables and arrays, calls that coerce, and the coercions of typed parameters, locals, fields
// and results to a class type.
class Animal {
    public var name:String;
    public function Animal(name:String = "nobody") { this.name = name; }
    public function toString():String { return "Animal " + name; }
}
class Dog extends Animal {
    public function Dog(name:String = "rex") { super(name); }
    override public function toString():String { return "Dog " + name; }
}
class Rock {
    public function toString():String { return "Rock"; }
}
class Kennel {
    public var resident:Animal;
    public function admit(a:Animal):String { return "admitted " + a; }
    public function release():Animal { var r:* = resident; resident = null; return r; }
    public function swap(value:*):Animal { return value; }
}

function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}

trace(Animal, Dog, String(Dog), "" + Animal, Dog + "!");
trace(Animal.prototype, Dog.prototype.constructor == Dog, Animal.prototype.constructor === Animal);
var d:* = new Dog();
trace(d.constructor, d.constructor == Dog, d.constructor == Animal, Object(d).constructor === Dog);
trace(Object(Dog) === Dog, Dog is Class, Dog is Object, Dog is Dog, Dog is Animal, typeof Dog, Dog as Class);
trace(Animal.prototype.isPrototypeOf(d), Dog.prototype.isPrototypeOf(new Animal()));
trace(getQualifiedClassName(d) == getQualifiedClassName(Dog), getQualifiedSuperclassName(Dog) == getQualifiedClassName(Animal));

var kind:Class = Dog;
var made:* = new kind("fido");
trace(made, made is Dog, made is Animal, made is Class);
var kinds:Array = [Animal, Dog, Rock];
trace(kinds);
for (var i:int = 0; i < kinds.length; i++) {
    var k:Class = kinds[i];
    trace(new kinds[i](), new k(), new (kinds[i])() is Animal);
}
var untypedKind:* = Animal;
trace(new untypedKind("generic"), untypedKind.prototype == Animal.prototype);
attempt("new instance", function ():* { var inst:* = new Animal(); return new inst(); });
attempt("new number", function ():* { var n:* = 5; return new n(); });
attempt("new null", function ():* { var n:* = null; return new n(); });
attempt("new undefined", function ():* { var n:* = undefined; return new n(); });
attempt("new string", function ():* { var n:* = "Animal"; return new n(); });
attempt("new method", function ():* { var m:* = new Animal().toString; return new m(); });

var dog:* = new Dog("d");
var rock:* = new Rock();
attempt("Animal(dog)", function ():* { return Animal(dog); });
attempt("Dog(animal)", function ():* { return Dog(new Animal("a")); });
attempt("Animal(rock)", function ():* { return Animal(rock); });
attempt("Animal(null)", function ():* { return Animal(null); });
attempt("Animal(undefined)", function ():* { return Animal(undefined); });
attempt("Animal(5)", function ():* { return Animal(5); });
attempt("Animal(string)", function ():* { return Animal("dog"); });
attempt("Animal()", function ():* { var c:* = Animal; return c(); });
attempt("Animal(a, b)", function ():* { var c:* = Animal; return c(dog, dog); });
attempt("Class(Dog)", function ():* { return Class(Dog); });
attempt("Object(Dog)", function ():* { return Object(Dog); });
attempt("dog as Rock", function ():* { return dog as Rock; });
attempt("Dog as Animal", function ():* { return Dog as Animal; });

var kennel:Kennel = new Kennel();
var open:* = kennel;
attempt("param subclass", function ():* { return kennel.admit(dog); });
attempt("param other", function ():* { return open.admit(rock); });
attempt("param null", function ():* { return kennel.admit(null); });
attempt("field other", function ():* { open.resident = rock; return kennel.resident; });
attempt("field subclass", function ():* { open.resident = dog; return kennel.resident; });
attempt("result", function ():* { return kennel.release(); });
attempt("result other", function ():* { return kennel.swap(rock); });
attempt("result undefined", function ():* { return kennel.swap(undefined); });
attempt("local other", function ():* { var a:Animal = rock; return a; });
attempt("local number", function ():* { var n:* = 3; var a:Animal = n; return a; });
attempt("class local ok", function ():* { var c:Class = untypedKind; return c; });
