#version 120
// Sprites: positions in viewport pixels, turned into clip space by the
// batch's orthographic projection; texture coordinate and tint pass through.

attribute vec3 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

uniform mat4 u_projectionMatrix;

varying vec2 v_texCoord;
varying vec4 v_color;

void main()
{
    gl_Position = u_projectionMatrix * vec4(a_position, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
