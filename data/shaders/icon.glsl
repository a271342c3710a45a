#ifdef VERTEX
uniform mat4 modelviewproj;
uniform vec2 Size;
uniform vec4 TextureCoordinates;
in vec2 Vertex;
layout(location = 0) out vec2 texel;
void main()
{
    // The quad's corners are at plus and minus 0.5: the image hangs from the instance's origin,
    // its top-left corner, and that corner samples the image's first row.
    gl_Position = modelviewproj * vec4((Vertex + vec2(0.5, -0.5)) * Size, 0.0, 1.0);
    // A picture on the screen has no depth: the screen camera's near plane lies in front of its
    // plane, and it is drawn halfway into the depth range instead.
    gl_Position.z = 0.0;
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
