# Cross-building for arm64 on Debian: the compiler from g++-aarch64-linux-gnu,
# the target's libf2c2-dev:arm64 and libgtest-dev:arm64 through multiarch.
# There is no binfmt_misc handler to run an arm64 program directly, so tests
# run it under qemu-user, with the cross compiler's library tree as its root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
find_program(SWAPDEMO_QEMU_AARCH64 qemu-aarch64-static)
if(SWAPDEMO_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${SWAPDEMO_QEMU_AARCH64};-L;/usr/aarch64-linux-gnu")
endif()
