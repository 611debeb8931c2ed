# 64-bit ARM, run under qemu-user from a sysroot.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VRAX_CROSS_GNU_TYPE aarch64-linux-gnu)
set(VRAX_CROSS_MULTIARCH aarch64-linux-gnu)
set(VRAX_CROSS_SYSROOT /opt/vrax-cross/arm64)
set(VRAX_CROSS_QEMU aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
