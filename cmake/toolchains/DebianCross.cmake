# The part every toolchain file of this folder shares: Debian's cross compiler for the
# GNU type VRAX_CROSS_GNU_TYPE, the architecture's libraries (from multiarch packages in
# /usr/lib/VRAX_CROSS_MULTIARCH, or from the sysroot VRAX_CROSS_SYSROOT), and, when this
# processor cannot run the architecture's programs, qemu-user as the emulator that runs
# them during the build (test discovery) and in the tests. scripts/cross.sh installs all
# of it, and registers qemu-user with binfmt_misc: the tests start the built programs by
# path, and the kernel hands them to the emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${VRAX_CROSS_GNU_TYPE}-gcc)
set(CMAKE_CXX_COMPILER ${VRAX_CROSS_GNU_TYPE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${VRAX_CROSS_MULTIARCH})

if(VRAX_CROSS_SYSROOT)
  set(CMAKE_SYSROOT ${VRAX_CROSS_SYSROOT})
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} ${CMAKE_SYSROOT})
endif()
# pkg-config reads the architecture's .pc files only, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR}
    "${CMAKE_SYSROOT}/usr/lib/${VRAX_CROSS_MULTIARCH}/pkgconfig:${CMAKE_SYSROOT}/usr/share/pkgconfig")
# The tests' tools (gio, xdg-mime, desktop-file-validate, the shells) are the build
# machine's own.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

if(VRAX_CROSS_QEMU)
  # qemu-user looks for the programs' loader and libraries under /etc/qemu-binfmt/<name>
  # first, which scripts/cross.sh links to the sysroot; no -L here, so that a program
  # never pairs the sysroot's loader with another C library.
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-${VRAX_CROSS_QEMU}-static)
endif()
