package {
public dynamic class ArgumentError extends Error {
    public native function ArgumentError(message:* = "", id:* = 0);
}
}
