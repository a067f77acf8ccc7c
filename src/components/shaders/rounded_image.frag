#version 440

// A picture inside a box with rounded corners: the part of the texture shown (`sourceOffset`,
// `sourceScale`, for a cropped picture), and nothing outside the corners' arcs, with one pixel
// of soft edge.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 boxSize;
    float corner;
    vec2 sourceOffset;
    vec2 sourceScale;
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    vec2 fromCentre = abs(qt_TexCoord0 * boxSize - boxSize * 0.5) - (boxSize * 0.5 - corner);
    float outside = length(max(fromCentre, 0.0)) - corner;
    float coverage = clamp(0.5 - outside, 0.0, 1.0);
    fragColor = texture(source, sourceOffset + qt_TexCoord0 * sourceScale) * (qt_Opacity * coverage);
}
