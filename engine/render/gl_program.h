#pragma once

#include <GLES3/gl3.h>

#include <string>

namespace tb {

// Compiles and links a GLSL ES 3.00 program. 0 with `error` set on failure.
GLuint BuildProgram(const char* vertex_source, const char* fragment_source, std::string* error);

// The UI program's sources: pictures, glyphs, solid colour and outlined glyphs in one shader so
// that a whole canvas batches across kinds.
extern const char* const kUiVertexShader;
extern const char* const kUiFragmentShader;

}  // namespace tb
