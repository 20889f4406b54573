package flash.display {
public final dynamic class ShaderData {
}
}
