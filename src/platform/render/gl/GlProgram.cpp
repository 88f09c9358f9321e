/*
 * Compiles a vertex and a fragment shader, links them, and prepares the resulting program for use.
 * Each failing stage logs its reason, frees what was created so far and yields no program, so a
 * returned GlProgram is always linked. Uniform locations are then cached by enum value, and
 * samplers get their texture units once, as those values stay with the program. Moving transfers
 * ownership of the GL name, and release() is what deletes it.
 */
#include "platform/render/gl/GlProgram.h"

#include "platform/io/Log.h"

#include "platform/Assert.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <string>
#include <utility>

namespace rcsim::platform {

namespace {

/// GLSL names, in GlUniform order.
constexpr std::array<const char*, static_cast<std::size_t>(GlUniform::Count)> kUniformNames = {
    "uModel",
    "uNormalMatrix",
    "uViewProjection",
    "uSkyMatrix",
    "uCameraPosition",
    "uLightDirection",
    "uLightColor",
    "uAmbient",
    "uFogColor",
    "uFogDensity",
    "uHasEnv",
    "uEnvMaxLod",
    "uTime",
    "uHasSkyGradient",
    "uSkyTop",
    "uSkyHorizon",
    "uSkyGround",
    "uMainTexST",
    "uColor",
    "uCutoff",
    "uBlended",
    "uPremultiply",
    "uUseVertexColor",
    "uTwoSided",
    "uBumpScale",
    "uHasBumpMap",
    "uEmissionColor",
    "uHasGlossMap",
    "uSpecularSetup",
    "uMetallic",
    "uGlossiness",
    "uSpecColor",
    "uShininess",
    "uEmission",
    "uReflectColor",
    "uHasCube",
    "uTintColor",
    "uExposure",
    "uWaveScale",
    "uHorizonColor",
    "uRefrColor",
    "uHasReflectiveColor",
};

// Pairs a GLSL sampler name with its fixed texture unit; textures must be bound to the same unit
// for the shader to read them.
struct Sampler {
    const char* name;
    int unit;
};
constexpr std::array<Sampler, 8> kSamplers = {{
    {"uMainTex", gltexunit::kMain},
    {"uBumpMap", gltexunit::kBump},
    {"uEmissionMap", gltexunit::kEmission},
    {"uGlossMap", gltexunit::kGloss},
    {"uEnvCube", gltexunit::kEnvironment},
    {"uSkyCube", gltexunit::kSky},
    {"uReflectiveColor", gltexunit::kReflectiveColor},
    {"uCube", gltexunit::kCube},
}};

// Shaders and programs have separate query functions, hence the flag.
std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL's length counts the terminating null and is 0 when there is no log; at least one
    // character is kept.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    return log;
}

// Returns 0 on failure, which is never a valid shader name, after logging and deleting the shader.
GLuint compile(GLenum stage, std::string_view source, std::string_view name) {
    const GLuint shader = glCreateShader(stage);
    const GLchar* text = source.data();
    // The length is passed explicitly because a string_view need not end in a null.
    const auto length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        Log::error("GlProgram '" + std::string(name) + "': " + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                   " shader does not compile: " + infoLog(shader, false));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

std::optional<GlProgram> GlProgram::build(std::string_view name, std::string_view vertexSource,
                                          std::string_view fragmentSource) {
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, name);
    // Skipped when the vertex shader failed, so one check of fragment below covers both failures.
    const GLuint fragment = vertex != 0 ? compile(GL_FRAGMENT_SHADER, fragmentSource, name) : 0;
    if (fragment == 0) {
        if (vertex != 0) glDeleteShader(vertex);
        return std::nullopt;
    }
    const GLuint id = glCreateProgram();
    glAttachShader(id, vertex);
    glAttachShader(id, fragment);
    glLinkProgram(id);
    // Attached shaders are only marked for deletion here and go when the program is deleted, so no
    // shader names need keeping.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        Log::error("GlProgram '" + std::string(name) + "' does not link: " + infoLog(id, true));
        glDeleteProgram(id);
        return std::nullopt;
    }

    GlProgram program;
    program.id_ = id;
    // The index is both the position in the name table and the enum value, so the two must keep
    // the same order.
    for (std::size_t i = 0; i < kUniformNames.size(); ++i)
        program.locations_[i] = glGetUniformLocation(id, kUniformNames[i]);
    // glUniform1i writes to the program in use, so it must be current while the units are set.
    glUseProgram(id);
    for (const Sampler& sampler : kSamplers) {
        const GLint location = glGetUniformLocation(id, sampler.name);
        // A program without this sampler reports -1 and is passed over.
        if (location >= 0) glUniform1i(location, sampler.unit);
    }
    // Leaves no program in use, rather than restoring an earlier one; callers select theirs after
    // building.
    glUseProgram(0);
    return program;
}

// Zeroing the source's id leaves a single owner, so a release() on the moved-from object does
// nothing.
GlProgram::GlProgram(GlProgram&& other) noexcept : id_(std::exchange(other.id_, 0)), locations_(other.locations_) {}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    // Overwriting a live program would lose its GL name. Equal ids are let through, which covers
    // assigning a program to itself.
    RCSIM_ASSERT(id_ == 0 || id_ == other.id_);
    id_ = std::exchange(other.id_, 0);
    locations_ = other.locations_;
    return *this;
}

// Clearing the id makes a repeated call harmless.
void GlProgram::release() {
    if (id_ != 0) glDeleteProgram(id_);
    id_ = 0;
}

}  // namespace rcsim::platform
