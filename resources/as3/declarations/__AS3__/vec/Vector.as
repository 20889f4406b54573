package __AS3__.vec {
// The generic class: its only operation is type application; Vector.<T> compiles against the typed
// classes below.
public dynamic class Vector {
}
}
