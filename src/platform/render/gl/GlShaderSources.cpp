/*
 * Assembles the GLSL text of each program from string constants. programSource picks the pieces
 * for a kind, and join glues them in order: the version line first, then declarations and shared
 * functions, then the piece holding main(). The five mesh programs share one vertex prologue and
 * one fragment prologue with fog, light and environment helpers, so a change to those prologues
 * reaches all five. Particle, UI, sky and line programs bring their own inputs and skip the mesh
 * prologues. Nothing is compiled here, so a misspelt name in a piece shows up only when the driver
 * builds the program.
 */
#include "platform/render/gl/GlShaderSources.h"

#include <array>

namespace rcsim::platform {

namespace {

// GLSL accepts only white space and comments before #version, so this piece has to lead every
// stage. Version 330 is also what allows the layout(location) qualifiers on the vertex inputs
// without an extension.
constexpr const char* kVersion = "#version 330 core\n";

// --- vertex stages -------------------------------------------------------------------------------

constexpr const char* kMeshAttributes = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec4 uMainTexST;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void passMesh() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uMainTexST.xy + uMainTexST.zw;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

// passMesh() comes from kMeshAttributes, which must be joined before this piece because GLSL needs
// a function declared before its call. It scales and then shifts the UV: with uMainTexST = (2, 2,
// 0.5, 0), the input (0.25, 0.5) becomes (1, 1).
constexpr const char* kMeshVertex = R"(
void main() { passMesh(); }
)";

// Legacy lighting per vertex: ambient + diffuse into vDiffuse, Blinn-Phong highlight into vSpecular.
constexpr const char* kVertexLitVertex = R"(
uniform vec3 uCameraPosition;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec4 uSpecColor;
uniform float uShininess;
out vec3 vDiffuse;
out vec3 vSpecular;
void main() {
    passMesh();
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uCameraPosition - vWorldPos);
    float nDotL = max(dot(n, uLightDirection), 0.0);
    vec3 h = uLightDirection + v;
    h = dot(h, h) > 1e-8 ? normalize(h) : n;
    float highlight = nDotL > 0.0 ? pow(max(dot(n, h), 0.0), max(uShininess * 128.0, 1.0)) : 0.0;
    vDiffuse = uAmbient + uLightColor * nDotL;
    vSpecular = uSpecColor.rgb * uLightColor * highlight;
}
)";

// There is no model matrix, so the vertex buffer must already hold world-space positions. UVs pass
// through without tiling or offset, and location 1 stays unused because nothing is lit.
constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Positions have two components here, unlike the vec3 of the other vertex stages, so the vertex
// layout must supply x and y only. Depth is fixed at z = 0 before uViewProjection, so overlapping
// elements depend on draw order, not on depth.
constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// The sky sits at the far plane (z = w) around the camera, whatever its distance.
constexpr const char* kSkyCubeVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uSkyMatrix;
out vec3 vDirection;
void main() {
    vDirection = aPosition;
    gl_Position = (uSkyMatrix * vec4(aPosition, 1.0)).xyww;
}
)";

// The .xyww swizzle copies w into z, which gives a depth of exactly 1 after the perspective
// divide. The depth test therefore has to let equal values pass: with GL_LESS against a buffer
// cleared to 1, no sky pixel would appear.
constexpr const char* kSky6Vertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
uniform mat4 uSkyMatrix;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = (uSkyMatrix * vec4(aPosition, 1.0)).xyww;
}
)";

// Line ends are taken as world-space positions, as in the particle stage. Each end carries its own
// colour, and the rasteriser blends between the two along the line.
constexpr const char* kLinesVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// --- fragment stages -----------------------------------------------------------------------------

// The sky dome's colours along a direction: ground colour below the horizon (reached within about 14
// degrees), above it from the horizon colour to the zenith colour by the square root of the height.
constexpr const char* kSkyGradientFunction = R"(
uniform int uHasSkyGradient;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
vec3 skyGradient(vec3 direction) {
    float len = length(direction);
    float h = len > 0.0 ? direction.y / len : 0.0;
    if (h < 0.0) return mix(uSkyHorizon, uSkyGround, min(-h * 4.0, 1.0));
    return mix(uSkyHorizon, uSkyTop, sqrt(h));
}
)";

// Names and types must match the outputs of kMeshAttributes, or the program does not link. The
// piece has to precede kSceneLighting, whose fog and view direction read vWorldPos. It also
// declares fragColor, so the mesh fragment bodies must not declare it again.
constexpr const char* kMeshInputs = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
)";

// The scene: one directional light (uLightDirection points towards it), ambient, exponential-squared fog
// and the reflection cube map (without one the sky dome's gradient, else the ambient colour).
constexpr const char* kSceneLighting = R"(
uniform vec3 uCameraPosition;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform samplerCube uEnvCube;
uniform int uHasEnv;
uniform float uEnvMaxLod;

vec3 environment(vec3 direction, float lod) {
    if (uHasEnv == 1) return textureLod(uEnvCube, direction, lod).rgb;
    return uHasSkyGradient == 1 ? skyGradient(direction) : uAmbient;
}
vec3 applyFog(vec3 color) {
    if (uFogDensity <= 0.0) return color;
    float d = length(uCameraPosition - vWorldPos) * uFogDensity;
    return mix(uFogColor, color, exp(-d * d));
}
vec3 viewDirection() {
    vec3 v = uCameraPosition - vWorldPos;
    return dot(v, v) > 1e-12 ? normalize(v) : vec3(0.0, 0.0, -1.0);
}
vec3 halfVector(vec3 n, vec3 v) {
    vec3 h = uLightDirection + v;
    return dot(h, h) > 1e-8 ? normalize(h) : n;
}
float diffuseTerm(vec3 n) {
    return max(dot(n, uLightDirection), 0.0);
}
)";

// Metallic: specular = mix(0.04, albedo, metallic), diffuse = albedo · (1 − metallic). Specular set-up:
// the specular colour is given, diffuse = albedo · (1 − its largest channel). Smoothness s gives the
// Blinn-Phong exponent 2^(10 s + 1) (normalised by (n + 8) / 8) and sharpens the reflected environment.
// Normal maps need no tangents: the frame comes from screen-space derivatives of position and UV.
constexpr const char* kStandardFragment = R"(
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform float uCutoff;
uniform int uBlended;
uniform int uTwoSided;
uniform sampler2D uBumpMap;
uniform int uHasBumpMap;
uniform float uBumpScale;
uniform sampler2D uEmissionMap;
uniform vec3 uEmissionColor;
uniform sampler2D uGlossMap;
uniform int uHasGlossMap;
uniform int uSpecularSetup;
uniform int uPremultiply;
uniform float uMetallic;
uniform float uGlossiness;
uniform vec4 uSpecColor;

vec3 perturbNormal(vec3 n, vec3 mapped) {
    vec3 dp1 = dFdx(vWorldPos);
    vec3 dp2 = dFdy(vWorldPos);
    vec2 duv1 = dFdx(vUv);
    vec2 duv2 = dFdy(vUv);
    vec3 dp2perp = cross(dp2, n);
    vec3 dp1perp = cross(n, dp1);
    vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
    float len = max(dot(t, t), dot(b, b));
    if (len <= 1e-20) return n;
    float s = inversesqrt(len) * (dot(dp1, dp2perp) < 0.0 ? -1.0 : 1.0);
    return normalize(mat3(t * s, b * s, n) * mapped);
}

void main() {
    vec4 albedo = texture(uMainTex, vUv) * uColor;
    if (albedo.a < uCutoff) discard;
    vec3 n = normalize(vNormal);
    if (uTwoSided == 1 && !gl_FrontFacing) n = -n;
    if (uHasBumpMap == 1) {
        vec3 mapped = texture(uBumpMap, vUv).xyz * 2.0 - 1.0;
        mapped.xy *= uBumpScale;
        n = perturbNormal(n, normalize(mapped));
    }
    vec3 specular;
    vec3 diffuse;
    float gloss;
    if (uSpecularSetup == 1) {
        vec4 sg = uHasGlossMap == 1 ? texture(uGlossMap, vUv) : vec4(uSpecColor.rgb, uGlossiness);
        specular = sg.rgb;
        gloss = sg.a;
        diffuse = albedo.rgb * (1.0 - max(specular.r, max(specular.g, specular.b)));
    } else {
        vec2 mg = uHasGlossMap == 1 ? texture(uGlossMap, vUv).ra : vec2(uMetallic, uGlossiness);
        specular = mix(vec3(0.04), albedo.rgb, mg.x);
        diffuse = albedo.rgb * (1.0 - mg.x);
        gloss = mg.y;
    }
    gloss = clamp(gloss, 0.0, 1.0);
    // Premultiplied transparency fades the diffuse light only: highlights and reflections stay (glass).
    if (uPremultiply == 1) diffuse *= albedo.a;
    vec3 v = viewDirection();
    float nDotL = diffuseTerm(n);
    float shininess = exp2(10.0 * gloss + 1.0);
    float highlight = pow(max(dot(n, halfVector(n, v)), 0.0), shininess) * (shininess + 8.0) / 8.0 * nDotL;
    vec3 color = diffuse * (uAmbient + uLightColor * nDotL) + specular * uLightColor * highlight
               + environment(reflect(-v, n), (1.0 - gloss) * uEnvMaxLod) * specular * gloss
               + texture(uEmissionMap, vUv).rgb * uEmissionColor;
    fragColor = vec4(applyFog(color), uBlended == 1 ? albedo.a : 1.0);
}
)";

// The light arrives interpolated from kVertexLitVertex. Only the diffuse part is multiplied by the
// texture, while highlight and emission are added on top: a texel of 0.5 with vDiffuse 0.8 and
// vSpecular 0.1 gives 0.5 before fog. Alpha is written as it is, with no cut-off test.
constexpr const char* kVertexLitFragment = R"(
in vec3 vDiffuse;
in vec3 vSpecular;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform vec4 uEmission;
void main() {
    vec4 c = texture(uMainTex, vUv) * uColor;
    fragColor = vec4(applyFog(c.rgb * vDiffuse + vSpecular + uEmission.rgb), c.a);
}
)";

// The vertex colour is multiplied in before the cut-off test, so its alpha counts: texture alpha
// 0.8 times vertex alpha 0.5 is 0.4, which a cut-off of 0.5 discards. A value equal to the cut-off
// survives. Opaque draws write alpha 1 whatever the texture holds.
constexpr const char* kUnlitFragment = R"(
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform float uCutoff;
uniform int uBlended;
uniform int uUseVertexColor;
void main() {
    vec4 c = texture(uMainTex, vUv) * uColor;
    if (uUseVertexColor == 1) c *= vColor;
    if (c.a < uCutoff) discard;
    fragColor = vec4(applyFog(c.rgb), uBlended == 1 ? c.a : 1.0);
}
)";

// Legacy reflective specular: the texture's alpha is the gloss mask for the highlight and the reflection.
constexpr const char* kReflectiveFragment = R"(
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform vec4 uSpecColor;
uniform float uShininess;
uniform vec4 uReflectColor;
uniform samplerCube uCube;
uniform int uHasCube;
void main() {
    vec4 tex = texture(uMainTex, vUv);
    vec3 n = normalize(vNormal);
    vec3 v = viewDirection();
    float nDotL = diffuseTerm(n);
    float highlight = nDotL > 0.0 ? pow(max(dot(n, halfVector(n, v)), 0.0), max(uShininess * 128.0, 1.0)) : 0.0;
    vec3 r = reflect(-v, n);
    vec3 reflected = uHasCube == 1 ? texture(uCube, r).rgb : environment(r, 0.0);
    vec3 color = tex.rgb * uColor.rgb * (uAmbient + uLightColor * nDotL)
               + uSpecColor.rgb * uLightColor * highlight * tex.a
               + reflected * uReflectColor.rgb * tex.a;
    fragColor = vec4(applyFog(color), 1.0);
}
)";

// Two normal-map samples scroll across the surface in world x-z (without a normal map, two travelling
// sine waves tilt the normal, less with distance); facing the camera shows the refraction colour, grazing angles the
// horizon colour (or the reflective-colour ramp when given); the sky is reflected by Schlick's Fresnel term; plus a sun
// glint.
constexpr const char* kWaterFragment = R"(
uniform float uTime;
uniform float uWaveScale;
uniform sampler2D uBumpMap;
uniform int uHasBumpMap;
uniform vec4 uHorizonColor;
uniform vec4 uRefrColor;
uniform sampler2D uReflectiveColor;
uniform int uHasReflectiveColor;
vec3 waveNormal(vec2 p) {
    float k = max(uWaveScale, 1e-4) * 40.0;
    vec2 d1 = vec2(0.8, 0.6);
    vec2 d2 = vec2(-0.5, 0.866);
    vec2 slope = 0.08 * d1 * cos(dot(p, d1) * k + uTime * 1.7)
               + 0.05 * d2 * cos(dot(p, d2) * k * 1.6 - uTime * 2.3);
    // Far waves are smaller than a pixel: flatten them with distance rather than let them shimmer.
    slope /= 1.0 + 0.03 * length(uCameraPosition - vWorldPos);
    return normalize(vec3(-slope.x, 1.0, -slope.y));
}
void main() {
    vec3 n;
    if (uHasBumpMap == 1) {
        vec2 base = vWorldPos.xz * uWaveScale;
        vec3 a = texture(uBumpMap, base + uTime * vec2(0.095, 0.045)).xyz * 2.0 - 1.0;
        vec3 b = texture(uBumpMap, base * 1.37 - uTime * vec2(0.08, 0.035)).xyz * 2.0 - 1.0;
        vec3 m = a + b;
        n = normalize(vec3(m.x, m.z, m.y));
    } else {
        n = waveNormal(vWorldPos.xz);
    }
    vec3 v = viewDirection();
    float facing = clamp(dot(v, n), 0.0, 1.0);
    vec3 water;
    if (uHasReflectiveColor == 1) {
        vec4 ramp = texture(uReflectiveColor, vec2(facing, facing));
        water = mix(ramp.rgb, uHorizonColor.rgb, ramp.a);
    } else {
        water = mix(uHorizonColor.rgb, uRefrColor.rgb, facing);
    }
    float fresnel = 0.02 + 0.98 * pow(1.0 - facing, 5.0);
    water = mix(water, environment(reflect(-v, n), 0.0), fresnel);
    float glint = pow(max(dot(n, halfVector(n, v)), 0.0), 256.0) * diffuseTerm(n);
    fragColor = vec4(applyFog(water + uLightColor * glint), 1.0);
}
)";

// The factor 2 makes a tint of 0.5 neutral, and it applies to alpha as well as colour: vertex
// alpha 1, tint alpha 0.5 and texture alpha 0.6 give 0.6. Fog is not applied.
constexpr const char* kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uMainTex;
uniform vec4 uTintColor;
void main() {
    fragColor = 2.0 * vColor * uTintColor * texture(uMainTex, vUv);
}
)";

// Without the factor 2 of the particle stage, white is the neutral value for both the vertex
// colour and uColor. The product's alpha always reaches the blender, since there is no cut-off or
// opaque switch.
constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uMainTex;
uniform vec4 uColor;
void main() {
    fragColor = texture(uMainTex, vUv) * vColor * uColor;
}
)";

// A tint of 0.5 grey is neutral (× 2), then the exposure.
constexpr const char* kSkyCubeFragment = R"(
in vec3 vDirection;
out vec4 fragColor;
uniform samplerCube uSkyCube;
uniform vec4 uTintColor;
uniform float uExposure;
void main() {
    fragColor = vec4(texture(uSkyCube, vDirection).rgb * uTintColor.rgb * 2.0 * uExposure, 1.0);
}
)";

// Uses the same colour formula as kSkyCubeFragment, so both kinds of sky react alike to tint and
// exposure: a texel of 0.4 with tint 0.5 and exposure 1.5 gives 0.6. Keep the two in step.
constexpr const char* kSky6Fragment = R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uMainTex;
uniform vec4 uTintColor;
uniform float uExposure;
void main() {
    fragColor = vec4(texture(uMainTex, vUv).rgb * uTintColor.rgb * 2.0 * uExposure, 1.0);
}
)";

// Needs kSkyGradientFunction joined before it. The interpolated direction may have any length,
// because skyGradient divides by it: a height of 0.25 gives sqrt(0.25) = 0.5, halfway from horizon
// to zenith colour, and a height of -0.25 already gives the full ground colour.
constexpr const char* kSkyGradientFragment = R"(
in vec3 vDirection;
out vec4 fragColor;
void main() {
    fragColor = vec4(skyGradient(vDirection), 1.0);
}
)";

// The interpolated colour goes out unchanged, alpha included, so neither light nor fog affects
// lines.
constexpr const char* kLinesFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

// Appends the pieces in the order given and adds no separator. That works because each raw string
// starts and ends with a line break and kVersion ends with one, so no two pieces can run together
// on a line. Order matters, since GLSL needs names declared before use.
std::string join(std::initializer_list<const char*> parts) {
    std::string text;
    for (const char* part : parts) text += part;
    return text;
}

}  // namespace

// Builds fresh strings on every call. In the mesh programs kSkyGradientFunction must stand before
// kSceneLighting, because environment() there calls skyGradient() and reads uHasSkyGradient. The
// switch has no default, which lets a compiler warn about an enumerator without a case.
GlShaderSource programSource(GlProgramKind kind) {
    switch (kind) {
        case GlProgramKind::Standard:
            // Worked numbers for the fragment stage: gloss 0.5 gives the exponent 2^6 = 64 and the
            // highlight scale (64 + 8) / 8 = 9, and reads the environment at half of uEnvMaxLod.
            // Where the UVs do not vary across the screen, perturbNormal keeps the surface normal,
            // as no frame can be derived.
            return {join({kVersion, kMeshAttributes, kMeshVertex}),
                    join({kVersion, kMeshInputs, kSkyGradientFunction, kSceneLighting, kStandardFragment})};
        // Both stages declare uCameraPosition, uLightDirection, uLightColor and uAmbient. A
        // uniform is shared by the whole program, so the types in kVertexLitVertex and
        // kSceneLighting must stay the same or linking fails.
        case GlProgramKind::VertexLit:
            return {join({kVersion, kMeshAttributes, kVertexLitVertex}),
                    join({kVersion, kMeshInputs, kSkyGradientFunction, kSceneLighting, kVertexLitFragment})};
        // Of the lighting piece, the body calls only applyFog, so unlit surfaces still fade into
        // the fog with distance.
        case GlProgramKind::Unlit:
            return {join({kVersion, kMeshAttributes, kMeshVertex}),
                    join({kVersion, kMeshInputs, kSkyGradientFunction, kSceneLighting, kUnlitFragment})};
        // Without its own cube map the reflection falls back through environment(): the scene's
        // cube map, then the sky gradient, then the ambient colour. The output alpha is fixed at 1
        // because the texture's alpha is already used as the gloss mask.
        case GlProgramKind::Reflective:
            return {join({kVersion, kMeshAttributes, kMeshVertex}),
                    join({kVersion, kMeshInputs, kSkyGradientFunction, kSceneLighting, kReflectiveFragment})};
        // The body ignores vNormal and builds its normal around world +y, so it suits level
        // surfaces only. The Fresnel term runs from 0.02 when seen from straight above to 1 at
        // grazing angles; at facing = 0.5 it is 0.02 + 0.98 / 32, about 0.05.
        case GlProgramKind::Water:
            return {join({kVersion, kMeshAttributes, kMeshVertex}),
                    join({kVersion, kMeshInputs, kSkyGradientFunction, kSceneLighting, kWaterFragment})};
        // The two stages are complete in themselves. Adding kMeshInputs would declare vUv, vColor
        // and fragColor twice.
        case GlProgramKind::Particle:
            return {join({kVersion, kParticleVertex}), join({kVersion, kParticleFragment})};
        case GlProgramKind::Ui:
            return {join({kVersion, kUiVertex}), join({kVersion, kUiFragment})};
        // The cube map is sampled with the unrotated vertex position. The sky turns because
        // uSkyMatrix turns the cube itself, so the fragment stage needs no rotation.
        case GlProgramKind::SkyboxCube:
            return {join({kVersion, kSkyCubeVertex}), join({kVersion, kSkyCubeFragment})};
        case GlProgramKind::Skybox6:
            return {join({kVersion, kSky6Vertex}), join({kVersion, kSky6Fragment})};
        // Reuses the cube sky's vertex stage, which already hands on the direction the gradient
        // needs.
        case GlProgramKind::SkyGradient:
            return {join({kVersion, kSkyCubeVertex}), join({kVersion, kSkyGradientFunction, kSkyGradientFragment})};
        case GlProgramKind::Lines:
            return {join({kVersion, kLinesVertex}), join({kVersion, kLinesFragment})};
        // Not a drawable kind, so it leaves the switch and gets the empty sources below.
        case GlProgramKind::Count:
            break;
    }
    // Two empty strings, also returned for a value outside the enumeration.
    return {};
}

// The returned pointer refers to a string literal, so it stays valid for the whole run and must
// not be freed.
const char* programName(GlProgramKind kind) {
    // The names must follow the order of the GlProgramKind enumerators, as the kind's number is
    // the index. A list shorter than the array would leave null pointers at its end, so a new kind
    // needs a name here too.
    static constexpr std::array<const char*, kGlProgramKindCount> kNames = {
        "standard", "vertex-lit",  "unlit",    "reflective",   "water", "particle",
        "ui",       "skybox-cube", "skybox-6", "sky-gradient", "lines"};
    const auto index = static_cast<std::size_t>(kind);
    // The cast to an unsigned type turns a negative value into a huge index, so this one
    // comparison catches both ends of the range.
    return index < kNames.size() ? kNames[index] : "?";
}

}  // namespace rcsim::platform
