package flash.errors {
public dynamic class ScriptTimeoutError extends Error {
    public native function ScriptTimeoutError(message:* = "", id:* = 0);
}
}
