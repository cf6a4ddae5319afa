# Cross build of the Windows program with Debian's mingw-w64 (posix thread
# model, for std::thread), statically linked so the .exe needs no DLL beside
# it. Tests run through Wine.
#
#   cmake --preset windows && cmake --build --preset windows
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VARNO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VARNO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VARNO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VARNO_MINGW_TRIPLE}-windres)

# Libraries and headers only from the cross sysroot; programs (python, bash)
# from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VARNO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The host's pkg-config would hand the Linux fontconfig and FreeType to the
# cross build; Windows draws text with GDI instead.
set(CMAKE_DISABLE_FIND_PACKAGE_PkgConfig TRUE)
set(CMAKE_DISABLE_FIND_PACKAGE_Freetype TRUE)
set(CMAKE_DISABLE_FIND_PACKAGE_FLTK TRUE)
set(CMAKE_DISABLE_FIND_PACKAGE_benchmark TRUE)

# No DLLs of the compiler's runtime (libstdc++, libgcc, winpthread) beside
# the program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# GoogleTest is built from Debian's sources (package googletest) as part of
# the cross build.
set(VARNO_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources built with the program")

# Test programs run under Wine: wine64 itself, since Debian's wine script
# only picks it after a warning about the missing 32-bit wine.
find_program(VARNO_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(VARNO_WINE NAMES wine64 wine)
if(VARNO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VARNO_WINE})
endif()

# GCC 12 warns of overlapping copies inside libstdc++'s own string
# concatenation at -O2 and above (GCC bug 105651, a false alarm fixed in
# GCC 13); the warning says nothing about this program's code.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
