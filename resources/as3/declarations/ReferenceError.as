package {
public dynamic class ReferenceError extends Error {
    public native function ReferenceError(message:* = "", id:* = 0);
}
}
