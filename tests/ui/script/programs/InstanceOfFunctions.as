package {
public class InstanceOfFunctions {}
}

// instanceof with a function on the right: true when the function's prototype object is one of
// the prototypes the left side's lookups pass through.
class Shape {}
class Circle extends Shape {}

function Plain():void {}
var f:Function = Plain;
var asShape:Function = function():void {};
asShape.prototype = Shape.prototype;
var asObject:Function = function():void {};
asObject.prototype = Object.prototype;
var orphan:Function = function():void {};
orphan.prototype = null;

trace(new Circle() instanceof asShape, new Shape() instanceof asShape, {} instanceof asShape);
trace({} instanceof asObject, new Circle() instanceof asObject, [] instanceof asObject, 3 instanceof asObject);
trace(new Circle() instanceof f, {} instanceof orphan, null instanceof asObject, undefined instanceof asObject);
trace(Shape.prototype instanceof asShape, Object.prototype instanceof asObject);
trace(new Circle() instanceof Shape, new Shape() instanceof Circle, {} instanceof Object);
try {
    trace({} instanceof ({} as Object));
} catch (e:TypeError) {
    trace(e.errorID);
}
