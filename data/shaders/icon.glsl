#ifdef VERTEX
uniform mat4 modelviewproj;
uniform vec2 Size;
uniform vec4 TextureCoordinates;
in vec2 Vertex;
layout(location = 0) out vec2 texel;
void main()
{
    // The quad's corners are at plus and minus 0.5; its top-left corner samples the image's
    // first row.
    gl_Position = modelviewproj * vec4(Vertex * Size, 0.0, 1.0);
    texel = TextureCoordinates.xy + vec2(Vertex.x + 0.5, 0.5 - Vertex.y) * TextureCoordinates.zw;
}
#endif

#ifdef FRAGMENT
uniform sampler2D TextureSampler;
layout(location = 0) in vec2 texel;
out vec4 colour;
void main()
{
    colour = texture(TextureSampler, texel);
}
#endif
