# 32-bit x86 (Debian's i386), with multiarch packages; x86-64 runs the programs natively.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VRAX_CROSS_GNU_TYPE i686-linux-gnu)
set(VRAX_CROSS_MULTIARCH i386-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
