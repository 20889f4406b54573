// Lines (grid, axis, nulls, markers, bones): the position through the node's world matrix and the
// view, the colour passed on.
layout(location = 0) in vec3 POSITION;
layout(location = 1) in vec3 COLOR;
layout(location = 0) out vec3 vColor;

void main()
{
    vColor = COLOR;
    gl_Position = (vec4(POSITION, 1.0) * gWorldMatrix) * gViewProjMatrix;
}
