// The web build's <GL/gl.h>: this folder comes first on the include path there, so engine/gl.h gets the web
// GL layer.
#pragma once

#include "webgl/web_gl.h"
