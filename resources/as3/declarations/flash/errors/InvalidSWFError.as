package flash.errors {
public dynamic class InvalidSWFError extends Error {
    public native function InvalidSWFError(message:* = "", id:* = 0);
}
}
