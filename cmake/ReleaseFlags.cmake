# Flags of every build that ships: the same bytes from the same source wherever it is built,
# and programs hardened as a careful distribution hardens its own.

# No path of the source or build folder reaches a program (__FILE__, debug information): two
# checkouts in folders of different names build the same bytes. GCC tries the last map first.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)

option(HARBOVALE_HARDENING "Build with the hardening flags of Debian's own packages" ON)
if(NOT HARBOVALE_HARDENING)
  return()
endif()

if(WIN32)
  # The stack protector (libssp, linked statically as the runtime is). ASLR with high entropy
  # and DEP are the linker's defaults; no link time stamp, so that a rebuild is the same file.
  add_compile_options(-fstack-protector-strong)
  add_link_options(-fstack-protector-strong -Wl,--no-insert-timestamp)
  return()
endif()
# The sanitizer build (clang) keeps its own instrumentation: fortified functions hide the
# accesses that it checks.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  return()
endif()

# What dpkg-buildflags gives Debian's own packages with hardening=+all: fortified functions,
# the strong stack protector, format checks, full RELRO with immediate binding, and
# position-independent executables (the compiler's default). Debian 12's dpkg leaves out
# the stack-clash and control-flow protection that later versions add; they are added here
# as those versions do, for the processor at hand. Optimisation and debug information stay
# the build type's, file paths the map above.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(deb_arch arm64)
  set(control_flow -mbranch-protection=standard)
else()
  set(deb_arch amd64)
  set(control_flow -fcf-protection)
endif()
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND env DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_HOST_ARCH=${deb_arch}
            dpkg-buildflags --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-buildflags failed: run scripts/install-deps.sh")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^(-g|-O[0-9s]?|-ffile-prefix-map=.*|-fdebug-prefix-map=.*)$")
  set(hardening_${kind} ${flags})
endforeach()
add_compile_options(${hardening_CPPFLAGS} ${hardening_CXXFLAGS} -fstack-clash-protection
                    ${control_flow})
add_link_options(${hardening_LDFLAGS} -pie)
