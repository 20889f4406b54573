package flash.errors {
public dynamic class IllegalOperationError extends Error {
    public native function IllegalOperationError(message:* = "", id:* = 0);
}
}
