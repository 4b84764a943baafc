// Building a GL program from a vertex and a fragment shader, with the driver's complaint on stderr.
#pragma once

#include <epoxy/gl.h>

namespace kit {

// The linked program, or 0 when a shader does not compile or the program does not link.
// `what` names the program in the message ("2D", "3D").
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, const char* what);

}  // namespace kit
