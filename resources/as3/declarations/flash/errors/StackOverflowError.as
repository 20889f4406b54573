package flash.errors {
public dynamic class StackOverflowError extends Error {
    public native function StackOverflowError(message:* = "", id:* = 0);
}
}
