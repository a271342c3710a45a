#ifdef VERTEX
uniform mat4 modelviewproj;
uniform vec4 PosSize;
uniform vec4 TextureCoordinates;
uniform float Depth;
in vec2 Vertex;
in vec2 ST;
layout(location = 0) out vec2 texel;
void main()
{
    gl_Position = modelviewproj * vec4(PosSize.xy + Vertex * PosSize.zw, Depth, 1.0);
    texel = TextureCoordinates.xy + ST * TextureCoordinates.zw;
}
#endif

#ifdef FRAGMENT
uniform sampler2D TextureSampler;
uniform vec4 BlendColor;
layout(location = 0) in vec2 texel;
out vec4 colour;
void main()
{
    colour = BlendColor * texture(TextureSampler, texel);
}
#endif
