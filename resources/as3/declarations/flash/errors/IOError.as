package flash.errors {
public dynamic class IOError extends Error {
    public native function IOError(message:* = "", id:* = 0);
}
}
