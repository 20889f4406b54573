package flash.errors {
public dynamic class MemoryError extends Error {
    public native function MemoryError(message:* = "", id:* = 0);
}
}
