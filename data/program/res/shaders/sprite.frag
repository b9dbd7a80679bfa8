#version 120
// The texture colour times the vertex colour: white leaves the picture as it
// is, a lower alpha fades it.

uniform sampler2D u_texture;

varying vec2 v_texCoord;
varying vec4 v_color;

void main()
{
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
