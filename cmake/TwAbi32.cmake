# The 32-bit build runs its tests natively when the kernel executes -m32
# programs, and through qemu-i386 when it does not. The tests are never
# skipped: when neither way works, configuring fails and says why.
try_run(tw_abi32_run_result tw_abi32_compiled
  ${CMAKE_BINARY_DIR}/abi32-probe ${CMAKE_SOURCE_DIR}/cmake/probe/runs.c
  COMPILE_OUTPUT_VARIABLE tw_abi32_compile_output
  COPY_FILE ${CMAKE_BINARY_DIR}/abi32-probe/runs32)

if(NOT tw_abi32_compiled)
  message(FATAL_ERROR
    "The 32-bit build cannot compile a -m32 program. It needs g++-multilib, which Debian "
    "offers on amd64 only (scripts/setup check installs it there).\n${tw_abi32_compile_output}")
endif()

# TW_ABI32_EMULATE=ON takes the emulator's way even where the kernel could
# run the tests itself, so that way can be tried on any machine.
option(TW_ABI32_EMULATE "Run the 32-bit tests through qemu-i386 even when they run natively" OFF)
if(tw_abi32_run_result EQUAL 0 AND NOT TW_ABI32_EMULATE)
  message(STATUS "32-bit tests run natively")
else()
  find_program(TW_QEMU_I386 qemu-i386)
  if(NOT TW_QEMU_I386)
    message(FATAL_ERROR
      "32-bit programs do not run here (${tw_abi32_run_result}) and qemu-i386 is not "
      "installed, so the 32-bit tests cannot run. Install qemu-user (scripts/setup check).")
  endif()
  execute_process(COMMAND ${TW_QEMU_I386} ${CMAKE_BINARY_DIR}/abi32-probe/runs32
    RESULT_VARIABLE tw_abi32_emulated_result)
  if(NOT tw_abi32_emulated_result EQUAL 0)
    message(FATAL_ERROR
      "32-bit programs do not run natively here and ${TW_QEMU_I386} failed to run the probe "
      "(${tw_abi32_emulated_result}), so the 32-bit tests cannot run.")
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TW_QEMU_I386})
  if(tw_abi32_run_result EQUAL 0)
    message(STATUS "32-bit tests run through ${TW_QEMU_I386} (TW_ABI32_EMULATE)")
  else()
    message(STATUS "32-bit tests run through ${TW_QEMU_I386}: this kernel does not execute -m32 programs")
  endif()
endif()
