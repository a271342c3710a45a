#ifdef VERTEX
uniform mat4 modelviewproj;
in vec3 Vertex;
in vec2 ST;
in vec4 Color;
layout(location = 0) out vec2 texel;
layout(location = 1) out vec4 tint;
void main()
{
    gl_Position = modelviewproj * vec4(Vertex, 1.0);
    texel = ST;
    tint = Color;
}
#endif

#ifdef FRAGMENT
uniform sampler2D TextureSampler;
layout(location = 0) in vec2 texel;
layout(location = 1) in vec4 tint;
out vec4 colour;
void main()
{
    colour = texture(TextureSampler, texel) * tint;
}
#endif
