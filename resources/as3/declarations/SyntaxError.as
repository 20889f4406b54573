package {
public dynamic class SyntaxError extends Error {
    public native function SyntaxError(message:* = "", id:* = 0);
}
}
