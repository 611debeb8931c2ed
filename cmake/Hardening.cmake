# The hardening that dpkg-buildflags gives a Debian package build (hardening=+all), for
# the project's own builds too, each flag where the compiler and the linker take it:
# stack protector, stack clash protection, control-flow protection, _FORTIFY_SOURCE in
# optimized builds, read-only relocations with immediate binding, position-independent
# programs. The package build (debian/rules) switches this off and takes exactly the
# flags of dpkg-buildflags.
option(VRAX_HARDENING "Build with the hardening flags of a Debian package" ON)
if(NOT VRAX_HARDENING)
  return()
endif()
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

foreach(_flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "VRAX_CXX_HAS${_flag}" _have)
  check_cxx_compiler_flag(${_flag} ${_have})
  if(${_have})
    add_compile_options(${_flag})
  endif()
endforeach()

# _FORTIFY_SOURCE checks the sizes the optimizer knows; without optimization (Debug)
# glibc warns that it does nothing, an error with VRAX_WERROR. The sanitizers and the
# fuzzers check every access themselves. A level given in CXXFLAGS is kept; one that the
# compiler defines by itself is replaced.
if(NOT VRAX_SANITIZE AND NOT VRAX_FUZZ AND NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()

check_linker_flag(CXX "LINKER:-z,relro,-z,now" VRAX_LINKER_HAS_RELRO_NOW)
if(VRAX_LINKER_HAS_RELRO_NOW)
  add_link_options("LINKER:-z,relro,-z,now")
endif()

check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
