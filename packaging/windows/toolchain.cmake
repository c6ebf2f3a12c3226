# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (POSIX threads, for std::thread).
# TESSVANE_WINDOWS_DEPS names the folder of the Windows dependency set (scripts/windows.sh deps).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-ar CACHE FILEPATH "")
set(CMAKE_RANLIB x86_64-w64-mingw32-ranlib CACHE FILEPATH "")

if(NOT TESSVANE_WINDOWS_DEPS AND DEFINED ENV{TESSVANE_WINDOWS_DEPS})
  set(TESSVANE_WINDOWS_DEPS "$ENV{TESSVANE_WINDOWS_DEPS}")
endif()
set(TESSVANE_WINDOWS_DEPS "${TESSVANE_WINDOWS_DEPS}" CACHE PATH "Windows dependency set")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${TESSVANE_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the set's own files.
set(ENV{PKG_CONFIG_LIBDIR} "${TESSVANE_WINDOWS_DEPS}/lib/pkgconfig:${TESSVANE_WINDOWS_DEPS}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
