# Cross build for Windows x86_64 with Debian's mingw-w64 (gcc 12, posix threads) against the
# libraries of scripts/windows-toolchain, whose folder APP_WINDOWS_TOOLCHAIN (or the environment's
# APP_WINDOWS_TOOLCHAIN) names:
#
#     cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/windows/mingw64.cmake \
#           -DAPP_WINDOWS_TOOLCHAIN=$(scripts/windows-toolchain | tail -n 1)
#
# Every program, shared library and module is linked by lld (collect2 stand-in in lld/ beside this
# file): Debian's mingw gcc ignores -fuse-ld=lld, and GNU ld takes minutes over `app`.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT APP_WINDOWS_TOOLCHAIN AND DEFINED ENV{APP_WINDOWS_TOOLCHAIN})
    set(APP_WINDOWS_TOOLCHAIN "$ENV{APP_WINDOWS_TOOLCHAIN}")
endif()
if(NOT APP_WINDOWS_TOOLCHAIN OR NOT EXISTS "${APP_WINDOWS_TOOLCHAIN}/lib/cmake/Qt6/Qt6Config.cmake")
    message(FATAL_ERROR "APP_WINDOWS_TOOLCHAIN must name the folder scripts/windows-toolchain prints")
endif()
set(APP_WINDOWS_TOOLCHAIN "${APP_WINDOWS_TOOLCHAIN}" CACHE PATH "The Windows libraries' folder")
# try_compile projects read the toolchain file again; they get the folder through the environment.
set(ENV{APP_WINDOWS_TOOLCHAIN} "${APP_WINDOWS_TOOLCHAIN}")

# Libraries, headers and packages only from that folder and the mingw-w64 sysroot; programs (moc,
# rcc, pkg-config) only from the host.
set(CMAKE_FIND_ROOT_PATH "${APP_WINDOWS_TOOLCHAIN}" /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GNU ar takes a minute to index a large archive of COFF objects; LLVM's takes a second.
find_program(CMAKE_AR NAMES llvm-ar llvm-ar-14 x86_64-w64-mingw32-ar)
find_program(CMAKE_RANLIB NAMES llvm-ranlib llvm-ranlib-14 x86_64-w64-mingw32-ranlib)

# Large translation units exceed COFF's 32,767 sections without the big object format.
set(CMAKE_CXX_FLAGS_INIT "-Wa,-mbig-obj")
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-B${CMAKE_CURRENT_LIST_DIR}/lld/")
endforeach()

# The host's Qt 6.4.2 tools (moc, rcc, uic) and their CMake packages.
set(QT_HOST_PATH "/usr" CACHE PATH "Host Qt prefix")
set(QT_HOST_PATH_CMAKE_DIR "/usr/lib/x86_64-linux-gnu/cmake" CACHE PATH "Host Qt CMake folder")

# pkg-config reads only the Windows .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "${APP_WINDOWS_TOOLCHAIN}/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# CTest runs the Windows programs under wine (scripts/windows-test prepares its prefix).
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine_run")
