# Cross build for 32-bit Windows with Debian's mingw-w64 toolchain. The posix thread model is the
# one whose standard library has std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(QORVANE_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${QORVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QORVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QORVANE_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QORVANE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GCC 12.2 reports false overlaps in std::string's inlined copies on this 32-bit target
# ("literal" + std::string&&; GCC bug 105329, fixed in later releases).
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")

# Programs carry their runtime (libgcc, libstdc++, winpthread) inside: one file to copy, and Wine
# needs no path to the toolchain's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Programs built here run under Wine, through a wrapper that keeps its own prefix in the build
# folder (ctest and test discovery use it).
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/run-under-wine")
