package {
public dynamic class URIError extends Error {
    public native function URIError(message:* = "", id:* = 0);
}
}
