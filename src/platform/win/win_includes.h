#pragma once
// <windows.h> as the Windows sources take it: without the min and max macros, which would break
// std::min and std::max, and without the rarely used APIs (WIN32_LEAN_AND_MEAN). Only the files
// under platform/win include this header.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
