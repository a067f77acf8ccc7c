#version 440

layout(location = 0) in vec2 texCoord;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    mat4 colorMatrix;
    float qt_Opacity;
    vec2 chromaScale;
};

// 32-bit pixels; the matrix puts their bytes in RGB order and the fourth is not alpha.
layout(binding = 1) uniform sampler2D plane0;

void main()
{
    fragColor = colorMatrix * vec4(texture(plane0, texCoord).rgb, 1.0) * qt_Opacity;
}
