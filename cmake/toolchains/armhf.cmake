# 32-bit ARM with hardware floating point, run under qemu-user from a sysroot.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(VRAX_CROSS_GNU_TYPE arm-linux-gnueabihf)
set(VRAX_CROSS_MULTIARCH arm-linux-gnueabihf)
set(VRAX_CROSS_SYSROOT /opt/vrax-cross/armhf)
set(VRAX_CROSS_QEMU arm)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
