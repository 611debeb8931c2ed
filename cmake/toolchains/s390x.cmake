# 64-bit IBM Z, big-endian, run under qemu-user from a sysroot.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(VRAX_CROSS_GNU_TYPE s390x-linux-gnu)
set(VRAX_CROSS_MULTIARCH s390x-linux-gnu)
set(VRAX_CROSS_SYSROOT /opt/vrax-cross/s390x)
set(VRAX_CROSS_QEMU s390x)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
