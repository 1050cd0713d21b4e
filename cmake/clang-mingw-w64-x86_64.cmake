# A second compiler over the same sources: Debian's clang in MinGW mode,
# against the mingw-w64 headers and libraries (posix thread model) and linked
# with lld. Its extra warnings report much of what MSVC's level 4 would:
# shadowed fields and locals, 64-to-32-bit narrowing, sign changes.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOOLCHAIN_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${TOOLCHAIN_PREFIX})
set(CMAKE_CXX_COMPILER_TARGET ${TOOLCHAIN_PREFIX})
set(CMAKE_RC_COMPILER ${TOOLCHAIN_PREFIX}-windres)
# The mingw-w64 headers only (not the host's /usr/include), the C++ library
# of the mingw-w64 g++ (posix threads), whose runtime also needs winpthread.
set(_sysroot /usr/${TOOLCHAIN_PREFIX})
set(_gcc_dir /usr/lib/gcc/${TOOLCHAIN_PREFIX}/12-posix)
set(CMAKE_C_FLAGS_INIT "--sysroot=${_sysroot}")
set(CMAKE_CXX_FLAGS_INIT
  "--sysroot=${_sysroot} -isystem ${_gcc_dir}/include/c++ -isystem ${_gcc_dir}/include/c++/${TOOLCHAIN_PREFIX} \
-Wshadow-all -Wshadow-field-in-constructor -Wshorten-64-to-32 -Wsign-conversion")
# lld takes an archive wherever it stands on the command line.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${_gcc_dir} -lpthread")

set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
