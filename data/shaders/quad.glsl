#ifdef VERTEX
uniform mat4 modelviewproj;
in vec3 Vertex;
in vec4 Color;
layout(location = 0) out vec4 tint;
void main()
{
    gl_Position = modelviewproj * vec4(Vertex, 1.0);
    tint = Color;
}
#endif

#ifdef FRAGMENT
layout(location = 0) in vec4 tint;
out vec4 colour;
void main()
{
    colour = tint;
}
#endif
