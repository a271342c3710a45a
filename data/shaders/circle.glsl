#ifdef VERTEX
uniform mat4 modelviewproj;
uniform vec4 PosSize;
in vec2 Vertex;
in vec2 ZT_ColorMask;
layout(location = 0) out float mask;
void main()
{
    gl_Position = modelviewproj * vec4(PosSize.xy + Vertex * PosSize.zw, 0.0, 1.0);
    mask = ZT_ColorMask.x;
}
#endif

#ifdef FRAGMENT
uniform vec4 Color1;
uniform vec4 Color2;
layout(location = 0) in float mask;
out vec4 colour;
void main()
{
    colour = mix(Color1, Color2, mask);
}
#endif
