// Shader sources shared by OpenGL ES 3.0 and desktop GL 3.3; the context's preamble is put first.
#pragma once

namespace platform::shaders {

// Instanced lit meshes: one model matrix, colour, stripe colour and flags per instance.
inline constexpr const char* MeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iStripe;
layout(location = 9) in vec4 iParams;  // x: stripe width (m), y: 1 = unlit
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vStripe;
out vec2 vParams;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = transpose(inverse(mat3(model))) * aNormal;
    vColor = aColor * iColor;
    vStripe = iStripe;
    vParams = iParams.xy;
    gl_Position = uViewProjection * world;
}
)";

// Stripes follow the sum of the world coordinates, so they run on across neighbouring instances.
// With width 0.5 the pattern repeats each 1.0: a sum of 0.3 falls in the stripe, 0.7 in the base
// colour. The stripe's alpha sets how strongly it covers, and 0 turns it off. Fog is mixed in
// after lighting, also on unlit meshes: from 50 to 150, a point at distance 100 is half fog. Alpha
// is untouched by either. The max calls keep a zero stripe width or equal fog distances from
// dividing by zero.
inline constexpr const char* MeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vStripe;
in vec2 vParams;
uniform vec3 uLightDirection;  // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec3 uFog;  // start, end (m), 1 = on
out vec4 fragColor;
void main() {
    vec3 base = vColor.rgb;
    if (vStripe.a > 0.0) {
        float band = fract((vWorld.x + vWorld.y + vWorld.z) / (2.0 * max(vParams.x, 0.01)));
        if (band < 0.5) base = mix(base, vStripe.rgb, vStripe.a);
    }
    vec3 color = base;
    if (vParams.y < 0.5) {
        vec3 n = normalize(vNormal);
        float diffuse = max(dot(n, -uLightDirection), 0.0);
        color = base * (uAmbient + uLightColor * diffuse);
    }
    if (uFog.z > 0.5) {
        float d = distance(vWorld, uCameraPosition);
        color = mix(color, uFogColor, clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0));
    }
    fragColor = vec4(min(color, vec3(1.0)), vColor.a);
}
)";

// The sky: one triangle over the whole view; the colour follows the view direction's elevation.
inline constexpr const char* SkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojects the pixel to the far plane, divides by w, and takes the direction from the camera to
// that point. The asin of its y is the elevation, and e says how many bands it lies from the
// middle colour. With the centre at 0.1 and a band of 0.5 radians, an elevation of 0.35 gives e =
// 0.5, halfway to the top colour; negative e goes to the bottom colour the same way. Past one band
// the colour stays constant. The clamp before asin matters because rounding can push y slightly
// beyond 1, where asin is undefined.
inline constexpr const char* SkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uTop;
uniform vec3 uCenter;
uniform vec3 uBottom;
uniform float uIntensity;
uniform float uBand;  // radians of elevation over which a band reaches its full colour
uniform float uCenterElevation;  // radians above the horizon where the middle colour is pure
out vec4 fragColor;
void main() {
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
    float e = (asin(clamp(dir.y, -1.0, 1.0)) - uCenterElevation) / uBand;
    vec3 c = e >= 0.0 ? mix(uCenter, uTop, clamp(e, 0.0, 1.0)) : mix(uCenter, uBottom, clamp(-e, 0.0, 1.0));
    fragColor = vec4(min(c * uIntensity, vec3(1.0)), 1.0);
}
)";

// Blob shadows: the unit plane mesh with the mesh instance layout; only model and colour are used.
inline constexpr const char* ShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out float vOpacity;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vUv = aPosition.xz * 2.0;
    vOpacity = iColor.a;
    gl_Position = uViewProjection * model * vec4(aPosition, 1.0);
}
)";

// vUv runs from -1 to 1 across the unit plane, so the fade is a circle that the instance's width
// and length stretch into an ellipse. The blob is at full strength up to radius 0.25 and gone at
// 1: at 0.625 smoothstep gives 0.5, so opacity 0.6 leaves 0.3. The corners of the plane lie beyond
// radius 1 and are discarded, as there is nothing to blend.
inline constexpr const char* ShadowFragment = R"(
in vec2 vUv;
in float vOpacity;
out vec4 fragColor;
void main() {
    float a = vOpacity * (1.0 - smoothstep(0.25, 1.0, length(vUv)));
    if (a <= 0.002) discard;
    fragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

// Particles: camera-facing soft discs, one instance each.
inline constexpr const char* ParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCenterSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec3 p = iCenterSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * iCenterSize.w;
    vCorner = aCorner * 2.0;
    vColor = iColor;
    gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

// Turns the square into a disc with a firmer core than the shadow blob: full alpha up to radius
// 0.55, then fading to nothing at 1, so radius 0.775 has half. ParticleVertex doubles the corner,
// which puts the rim at 0.5 times the instance's size from the centre and makes that size a
// diameter.
inline constexpr const char* ParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float a = vColor.a * (1.0 - smoothstep(0.55, 1.0, length(vCorner)));
    if (a <= 0.002) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

// Text and overlay rectangles from the font's distance-field atlas.
inline constexpr const char* TextVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutlineColor;
layout(location = 4) in float aOutline;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutlineColor;
out float vOutline;
void main() {
    vUv = aUv;
    vColor = aColor;
    vOutlineColor = aOutlineColor;
    vOutline = aOutline;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// In the distance field 0.5 is the glyph's edge and larger values lie inside. The smoothing width
// w follows how fast d changes per pixel, so edges stay equally soft at each text size; its floor
// keeps the two smoothstep limits apart where d is flat. An outline moves a second edge outwards:
// with vOutline 0.2 and w 0.05, d = 0.4 gives fill 0 and outline 1, so the pixel takes the outline
// colour, while d = 0.6 is all fill. Pictures skip this and are just multiplied by the vertex
// colour.
inline constexpr const char* TextFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vOutlineColor;
in float vOutline;
uniform sampler2D uAtlas;
uniform int uImage;  // 1: an RGBA picture tinted by the colour instead of the distance field
out vec4 fragColor;
void main() {
    if (uImage == 1) {
        vec4 texel = texture(uAtlas, vUv) * vColor;
        if (texel.a <= 0.003) discard;
        fragColor = texel;
        return;
    }
    float d = texture(uAtlas, vUv).r;
    float w = max(fwidth(d) * 0.7, 0.002);
    float fill = smoothstep(0.5 - w, 0.5 + w, d);
    vec3 rgb = vColor.rgb;
    float a = fill * vColor.a;
    if (vOutline > 0.0) {
        float edge = 0.5 - vOutline;
        float outline = smoothstep(edge - w, edge + w, d);
        rgb = mix(vOutlineColor.rgb, vColor.rgb, fill);
        a = max(a, outline * vOutlineColor.a);
    }
    if (a <= 0.003) discard;
    fragColor = vec4(rgb, a);
}
)";

}  // namespace platform::shaders
