package {
public dynamic class EvalError extends Error {
    public native function EvalError(message:* = "", id:* = 0);
}
}
