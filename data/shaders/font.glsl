#ifdef VERTEX
uniform mat4 modelviewproj;
in vec3 Vertex;
in vec2 ST;
layout(location = 0) out vec2 texel;
void main()
{
    gl_Position = modelviewproj * vec4(Vertex, 1.0);
    // Text meshes count v from the page's bottom; the page's texture holds its top row first.
    texel = vec2(ST.x, 1.0 - ST.y);
}
#endif

#ifdef FRAGMENT
uniform sampler2D TextureSampler;
uniform vec4 BlendColor;
layout(location = 0) in vec2 texel;
out vec4 colour;
void main()
{
#ifdef ICON_FONT
    // Icons are drawn in their own colours; only the drawing alpha fades them.
    colour = texture(TextureSampler, texel) * vec4(1.0, 1.0, 1.0, BlendColor.a);
#else
    // The page holds white glyphs: the drawing colour takes their coverage.
    colour = BlendColor * texture(TextureSampler, texel);
#endif
}
#endif
