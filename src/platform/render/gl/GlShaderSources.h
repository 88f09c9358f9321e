#pragma once
// GLSL 330 core sources of our programs. Conventions shared by all of them:
// attribute locations 0 position, 1 normal, 2 uv, 3 colour; uniforms and
// samplers named as in GlProgram.cpp; lighting in linear RGB without tone
// mapping; uLightDirection points towards the light.

#include "platform/render/gl/GlProgramKind.h"

#include <string>

namespace rcsim::platform {

struct GlShaderSource {
    std::string vertex;
    std::string fragment;
};

GlShaderSource programSource(GlProgramKind kind);
/// For log lines.
const char* programName(GlProgramKind kind);

}  // namespace rcsim::platform
