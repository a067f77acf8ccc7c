#version 440

layout(location = 0) in vec4 vertexPosition;
layout(location = 1) in vec2 vertexTexCoord;

layout(location = 0) out vec2 texCoord;
layout(location = 1) out vec2 chromaCoord;

// chromaScale: the part of the chroma planes that the picture covers; less than 1 for odd
// sizes, whose last chroma sample stands for one pixel instead of two.
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    mat4 colorMatrix;
    float qt_Opacity;
    vec2 chromaScale;
};

out gl_PerVertex { vec4 gl_Position; };

void main()
{
    texCoord = vertexTexCoord;
    // Interpolated rather than scaled in every pixel: the software renderer draws the
    // picture markedly cheaper so.
    chromaCoord = vertexTexCoord * chromaScale;
    gl_Position = qt_Matrix * vertexPosition;
}
