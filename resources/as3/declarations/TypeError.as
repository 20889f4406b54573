package {
public dynamic class TypeError extends Error {
    public native function TypeError(message:* = "", id:* = 0);
}
}
