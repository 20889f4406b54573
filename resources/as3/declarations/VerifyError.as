package {
public dynamic class VerifyError extends Error {
    public native function VerifyError(message:* = "", id:* = 0);
}
}
