package {
public dynamic class SecurityError extends Error {
    public native function SecurityError(message:* = "", id:* = 0);
}
}
