/*
 * A single GLSL 3.30 program built from these two sources emulates the fixed-function pipeline.
 * The vertex stage either turns pretransformed screen positions back into clip space or transforms
 * by world-view and projection and lights each vertex. It hands diffuse and specular colours, the
 * texture coordinate and the eye depth to the fragment stage. The fragment stage combines them
 * with the texture and the texture factor, adds specular, runs the alpha test and blends in fog.
 * Attribute locations 0 to 3 are fixed here, and GlState looks up the uniforms by the names in
 * kUniformNames.
 */
#pragma once

// The one program that stands in for the fixed-function pipeline: per-vertex lighting with
// light 0, the stage-0 colour and alpha operations, alpha test and table fog.

namespace orvix::detail {

// For pretransformed input the pixel position is mapped into the viewport with y flipped. With a
// viewport of x 0 and width 640, x 320 gives 0, and y 0 gives 1 at the top. Multiplying by w =
// 1/aPos.w, which GL later divides out, keeps the position and makes interpolation
// perspective-correct. Otherwise clip.z*2-clip.w maps depth 0..w to GL's -w..w. pick uses the
// vertex colour only when colour-vertex is on, the vertex has a colour and the source is 1.
// Specular uses a half vector, with the viewer at -z unless local viewer is on. The power is kept
// above zero so pow never gets a zero exponent.
inline constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aTex;

uniform mat4 uWorldView;
uniform mat4 uProj;
uniform mat3 uNormalMatrix;
uniform bool uPretransformed;
uniform vec4 uViewport;       // x, y, width, height in pixels, top-left origin
uniform bool uHasColor;
uniform bool uHasNormal;
uniform bool uNormalize;      // NORMALIZENORMALS: otherwise a scaled world scales the light
uniform bool uLighting;
uniform bool uLightOn;
uniform vec3 uLightDir;       // towards the light, eye space
uniform vec4 uLightDiffuse;
uniform vec4 uLightSpecular;
uniform vec4 uLightAmbient;
uniform vec4 uMatDiffuse;
uniform vec4 uMatAmbient;
uniform vec4 uMatSpecular;
uniform vec4 uMatEmissive;
uniform float uMatPower;
uniform vec4 uAmbient;
uniform bool uColorVertex;
uniform int uDiffuseSource;
uniform int uAmbientSource;
uniform int uSpecularSource;
uniform int uEmissiveSource;
uniform bool uSpecularEnable;
uniform bool uLocalViewer;

out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vTex;
out float vEyeDepth;

vec4 pick(int source, vec4 material, vec4 color1) {
    if (!uColorVertex || !uHasColor) return material;
    if (source == 1) return color1;
    return material; // color2 (specular vertex colour) is never part of our vertex formats
}

void main() {
    vec4 color1 = uHasColor ? aColor : vec4(1.0);
    vTex = aTex;
    if (uPretransformed) {
        float w = aPos.w != 0.0 ? 1.0 / aPos.w : 1.0;
        float x = (aPos.x - uViewport.x) / uViewport.z * 2.0 - 1.0;
        float y = 1.0 - (aPos.y - uViewport.y) / uViewport.w * 2.0;
        gl_Position = vec4(x * w, y * w, (aPos.z * 2.0 - 1.0) * w, w);
        vDiffuse = color1;
        vSpecular = vec4(0.0);
        vEyeDepth = w;
        return;
    }
    vec4 eye = uWorldView * vec4(aPos.xyz, 1.0);
    vec4 clip = uProj * eye;
    clip.z = clip.z * 2.0 - clip.w; // depth 0..1 into GL's -1..1
    gl_Position = clip;
    vEyeDepth = eye.z;
    if (!uLighting) {
        vDiffuse = color1;
        vSpecular = vec4(0.0);
        return;
    }
    vec4 md = pick(uDiffuseSource, uMatDiffuse, color1);
    vec4 ma = pick(uAmbientSource, uMatAmbient, color1);
    vec4 ms = pick(uSpecularSource, uMatSpecular, color1);
    vec4 me = pick(uEmissiveSource, uMatEmissive, color1);
    vec3 n = uHasNormal ? uNormalMatrix * aNormal : vec3(0.0);
    float len = length(n);
    if (uNormalize && len > 0.0) n /= len;
    vec3 ambient = uAmbient.rgb + (uLightOn ? uLightAmbient.rgb : vec3(0.0));
    vec3 color = me.rgb + ma.rgb * ambient;
    vec3 highlight = vec3(0.0);
    if (uLightOn) {
        float ndl = dot(n, uLightDir);
        if (ndl > 0.0) {
            color += uLightDiffuse.rgb * md.rgb * ndl;
            if (uSpecularEnable) {
                vec3 v = uLocalViewer ? normalize(-eye.xyz) : vec3(0.0, 0.0, -1.0);
                vec3 h = normalize(uLightDir + v);
                float nh = max(dot(n, h), 0.0);
                highlight = uLightSpecular.rgb * ms.rgb * pow(nh, max(uMatPower, 0.0001));
            }
        }
    }
    vDiffuse = vec4(clamp(color, 0.0, 1.0), md.a);
    vSpecular = vec4(clamp(highlight, 0.0, 1.0), 0.0);
}
)";

// In an argument, the low four bits choose the source: 2 is the texture, 3 the texture factor, 4
// specular and anything else diffuse. Bit 16 complements the value and bit 32 replicates its
// alpha, so 18 gives 1 minus the texture. Among the operations, 4 modulates, 5 and 6 modulate then
// scale by 2 and 4, 7 adds and 8 adds minus 0.5. Any other code passes diffuse on. The alpha test
// compares alpha rounded onto 0..255, so 0.5 becomes 128. The fog factor f is the share of the lit
// colour kept. Linear fog with equal start and end gives 1, which means no fog.
inline constexpr const char* kFragmentShader = R"(#version 330 core
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vTex;
in float vEyeDepth;

uniform sampler2D uTexture;
uniform bool uHasTexture;
uniform int uColorOp;
uniform int uColorArg1;
uniform int uColorArg2;
uniform int uAlphaOp;
uniform int uAlphaArg1;
uniform int uAlphaArg2;
uniform vec4 uTFactor;
uniform bool uSpecularEnable;
uniform bool uAlphaTest;
uniform int uAlphaFunc;
uniform int uAlphaRef;
uniform int uFogMode;         // 0 none, 1 exp, 2 exp2, 3 linear
uniform bool uFogZ;           // depth buffer z instead of eye depth
uniform float uFogStart;
uniform float uFogEnd;
uniform float uFogDensity;
uniform vec3 uFogColor;

out vec4 fragColor;

vec4 argument(int a, vec4 tex) {
    vec4 v;
    int which = a & 15;
    if (which == 2) v = tex;
    else if (which == 3) v = uTFactor;
    else if (which == 4) v = vSpecular;
    else v = vDiffuse; // diffuse, and current at stage 0
    if ((a & 16) != 0) v = vec4(1.0) - v;
    if ((a & 32) != 0) v = vec4(v.a);
    return v;
}

vec4 operation(int op, vec4 a1, vec4 a2) {
    if (op == 2) return a1;
    if (op == 3) return a2;
    if (op == 4) return a1 * a2;
    if (op == 5) return clamp(a1 * a2 * 2.0, 0.0, 1.0);
    if (op == 6) return clamp(a1 * a2 * 4.0, 0.0, 1.0);
    if (op == 7) return clamp(a1 + a2, 0.0, 1.0);
    if (op == 8) return clamp(a1 + a2 - 0.5, 0.0, 1.0);
    return vDiffuse; // disable: the stage passes the current colour on
}

bool passes(int func, int a, int ref) {
    if (func == 1) return false;
    if (func == 2) return a < ref;
    if (func == 3) return a == ref;
    if (func == 4) return a <= ref;
    if (func == 5) return a > ref;
    if (func == 6) return a != ref;
    if (func == 7) return a >= ref;
    return true;
}

void main() {
    vec4 tex = uHasTexture ? texture(uTexture, vTex) : vec4(1.0);
    vec3 rgb = operation(uColorOp, argument(uColorArg1, tex), argument(uColorArg2, tex)).rgb;
    float alpha = operation(uAlphaOp, argument(uAlphaArg1, tex), argument(uAlphaArg2, tex)).a;
    if (uSpecularEnable) rgb = clamp(rgb + vSpecular.rgb, 0.0, 1.0);
    if (uAlphaTest && !passes(uAlphaFunc, int(floor(alpha * 255.0 + 0.5)), uAlphaRef)) discard;
    if (uFogMode != 0) {
        float d = uFogZ ? gl_FragCoord.z : abs(vEyeDepth);
        float f;
        if (uFogMode == 1) f = exp(-d * uFogDensity);
        else if (uFogMode == 2) f = exp(-(d * uFogDensity) * (d * uFogDensity));
        else f = uFogEnd != uFogStart ? (uFogEnd - d) / (uFogEnd - uFogStart) : 1.0;
        f = clamp(f, 0.0, 1.0);
        rgb = mix(uFogColor, rgb, f);
    }
    fragColor = vec4(rgb, alpha);
}
)";

} // namespace orvix::detail
