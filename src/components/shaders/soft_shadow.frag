#version 440

// A soft shadow around a rounded box: full strength inside, fading out over `relativeSize`
// of the item towards each edge (the blur and the corner together).
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 color;
    float relativeSizeX;
    float relativeSizeY;
};

void main()
{
    float alpha = smoothstep(0.0, relativeSizeX, 0.5 - abs(0.5 - qt_TexCoord0.x))
                * smoothstep(0.0, relativeSizeY, 0.5 - abs(0.5 - qt_TexCoord0.y));
    fragColor = ((color * qt_Opacity) * alpha) * alpha;
}
