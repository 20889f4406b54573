// Wireframe shading: one blue for front faces, three quarters of it for back faces (the simplest
// group cannot tell the faces apart and always uses the front colour).
layout(location = 0) out vec4 oColor;

const vec3 kWireColor = vec3(81.0, 150.0, 219.0) / 255.0;

void main()
{
#if GROUP == 3
    oColor = vec4(kWireColor, 1.0);
#else
    oColor = vec4(gl_FrontFacing ? kWireColor : kWireColor * 0.75, 1.0);
#endif
}
