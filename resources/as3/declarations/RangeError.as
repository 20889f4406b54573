package {
public dynamic class RangeError extends Error {
    public native function RangeError(message:* = "", id:* = 0);
}
}
