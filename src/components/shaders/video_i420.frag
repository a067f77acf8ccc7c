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

// Y, U and V each in a plane of its own.
layout(binding = 1) uniform sampler2D plane0;
layout(binding = 2) uniform sampler2D plane1;
layout(binding = 3) uniform sampler2D plane2;

void main()
{
    vec4 yuv = vec4(texture(plane0, texCoord).r, texture(plane1, chromaCoord).r,
                    texture(plane2, chromaCoord).r, 1.0);
    fragColor = colorMatrix * yuv * qt_Opacity;
}
