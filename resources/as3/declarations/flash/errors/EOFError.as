package flash.errors {
public dynamic class EOFError extends IOError {
    public native function EOFError(message:* = "", id:* = 0);
}
}
