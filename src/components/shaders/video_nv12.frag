#version 440

layout(location = 0) in vec2 texCoord;
layout(location = 1) in vec2 chromaCoord;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    mat4 colorMatrix;
    float qt_Opacity;
    vec2 chromaScale;
};

// Y in one plane, U and V side by side in the other.
layout(binding = 1) uniform sampler2D plane0;
layout(binding = 2) uniform sampler2D plane1;

void main()
{
    vec4 yuv = vec4(texture(plane0, texCoord).r, texture(plane1, chromaCoord).rg, 1.0);
    fragColor = colorMatrix * yuv * qt_Opacity;
}
