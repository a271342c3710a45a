#ifdef VERTEX
uniform mat4 modelviewproj;
uniform vec2 XYOffset;
uniform vec2 UVOffset;
in vec2 Vertex;
in vec2 ST;
layout(location = 0) out vec2 texel;
void main()
{
    // The quad lies in the camera's own plane, which the near plane cuts away: it is kept at
    // mid-depth, as nothing tests a background's depth.
    vec4 placed = modelviewproj * vec4(Vertex + XYOffset, 0.0, 1.0);
    gl_Position = vec4(placed.xy, 0.0, placed.w);
    texel = ST + UVOffset;
}
#endif

#ifdef FRAGMENT
uniform sampler2D TextureSampler;
uniform vec4 UVBounds;
uniform vec2 Tiling;
layout(location = 0) in vec2 texel;
out vec4 colour;
void main()
{
    // A tiled axis wraps back into the background's rectangle of the atlas.
    vec2 size = UVBounds.zw - UVBounds.xy;
    vec2 wrapped = UVBounds.xy + mod(texel - UVBounds.xy, size);
    colour = texture(TextureSampler, mix(texel, wrapped, Tiling));
}
#endif
