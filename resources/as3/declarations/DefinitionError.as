package {
public dynamic class DefinitionError extends Error {
    public native function DefinitionError(message:* = "", id:* = 0);
}
}
