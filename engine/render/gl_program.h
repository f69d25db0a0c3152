#pragma once

#include <GLES3/gl3.h>

#include <string>

namespace tb {

// Compiles and links a GLSL ES 3.00 program. 0 with `error` set on failure.
GLuint BuildProgram(const char* vertex_source, const char* fragment_source, std::string* error);

// The UI programs' sources: one vertex shader, and a fragment shader compiled per kind of draw
// (see sprite_batch.h) with "#define KIND k" and "#define FILL f" in front.
extern const char* const kUiVertexShader;
extern const char* const kUiFragmentShader;

}  // namespace tb
