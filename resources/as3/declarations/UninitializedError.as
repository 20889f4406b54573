package {
public dynamic class UninitializedError extends Error {
    public native function UninitializedError(message:* = "", id:* = 0);
}
}
