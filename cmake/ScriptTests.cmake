# The end-to-end cases, the date-time round trip under real locales and the fuzzing run as
# labelled CTest tests beside the unit tests, so that one runner sees every test:
#   ctest --preset native -L e2e -R <case>     reruns one end-to-end case
# Labels: unit, e2e, fuzz, locale, and wine on every test of the Windows build.

set(E2E_DIR ${PROJECT_SOURCE_DIR}/tests/e2e)
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=address")
  set(HARBOVALE_SANITIZED ON)
endif()

# The case functions (case_<name>) that the case files matching the patterns define. A
# change to a case file reconfigures, so a new case becomes a new test by itself.
function(e2e_cases out)
  set(names)
  foreach(pattern ${ARGN})
    file(GLOB files ${E2E_DIR}/cases/${pattern})
    foreach(file ${files})
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
      file(STRINGS ${file} lines REGEX "^case_[A-Za-z0-9_]+\\(\\)")
      foreach(line ${lines})
        string(REGEX MATCH "^case_([A-Za-z0-9_]+)" name "${line}")
        list(APPEND names ${CMAKE_MATCH_1})
      endforeach()
    endforeach()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${E2E_DIR}/cases)

if(WIN32)
  # The cases of a group share one display, wineserver and prefix (a fixture around them, in
  # <build>/<group>) and so the prefix's registry and the helper's mutex: one at a time. The
  # two groups have a prefix each and run side by side (ctest -j 2): their cases mostly wait
  # on Wine and on the scheduler's ticks.
  set(harness ${E2E_DIR}/run-wine.sh ${CMAKE_BINARY_DIR})
  function(wine_e2e_group group)  # the cases follow the group's name
    set(environment E2E_SHARED=${CMAKE_BINARY_DIR}/${group})
    add_test(NAME e2e.wine.setup.${group} COMMAND bash ${harness} --setup)
    add_test(NAME e2e.wine.teardown.${group} COMMAND bash ${harness} --teardown)
    set_tests_properties(e2e.wine.setup.${group} PROPERTIES FIXTURES_SETUP ${group}
                         LABELS e2e ENVIRONMENT ${environment})
    set_tests_properties(e2e.wine.teardown.${group} PROPERTIES FIXTURES_CLEANUP ${group}
                         LABELS e2e ENVIRONMENT ${environment})
    foreach(case ${ARGN})
      add_test(NAME e2e.wine.${case} COMMAND bash ${harness} --case ${case})
      set_tests_properties(e2e.wine.${case} PROPERTIES LABELS e2e TIMEOUT 300
                           FIXTURES_REQUIRED ${group} RESOURCE_LOCK ${group}
                           ENVIRONMENT ${environment})
    endforeach()
  endfunction()
  # About as long as each other: the jobs, the cases both platforms share, start-up and the
  # companion's console; and the rest.
  e2e_cases(first_cases "wine-jobs.sh" "both-*.sh" "wine-startup.sh" "wine-lister.sh")
  e2e_cases(other_cases "wine-*.sh")
  list(REMOVE_ITEM other_cases ${first_cases})
  wine_e2e_group(e2e-wine ${first_cases})
  wine_e2e_group(e2e-wine-2 ${other_cases})

  add_test(NAME locale.wine COMMAND bash ${PROJECT_SOURCE_DIR}/tests/platform/locale-roundtrip.sh windows)
  set_tests_properties(locale.wine PROPERTIES LABELS locale TIMEOUT 600)
else()
  e2e_cases(cases "posix-*.sh" "both-*.sh")
  foreach(case ${cases})
    add_test(NAME e2e.posix.${case}
             COMMAND bash ${E2E_DIR}/run-posix.sh ${CMAKE_BINARY_DIR} --case ${case})
    set_tests_properties(e2e.posix.${case} PROPERTIES LABELS e2e TIMEOUT 300 RESOURCE_LOCK e2e_posix)
    if(HARBOVALE_SANITIZED)
      # libfaketime and the sanitizer's allocator would wait on each other at start-up if the
      # allocator read the clock: it is told not to.
      set_tests_properties(e2e.posix.${case} PROPERTIES
                           ENVIRONMENT "ASAN_OPTIONS=allocator_release_to_os_interval_ms=-1")
    endif()
  endforeach()

  # The JSON documents of the lister's unit tests against its schema file, in one step (the
  # tests run under the emulator of a cross build, as ctest runs the others).
  add_test(NAME lister.json_schema
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/lister/json-schema.sh
                   ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:lister_tests>)
  set_tests_properties(lister.json_schema PROPERTIES LABELS unit)

  # A cross build's companion, under the emulator, against the native one on one folder.
  if(CMAKE_CROSSCOMPILING)
    set(HARBOVALE_NATIVE_BUILD ${PROJECT_SOURCE_DIR}/build/native CACHE PATH
        "The native build tree, whose harbovale-jobs a cross-built one is compared with")
    add_test(NAME lister.same_json_as_native
             COMMAND bash ${PROJECT_SOURCE_DIR}/tests/lister/same-json.sh
                     ${HARBOVALE_NATIVE_BUILD}/harbovale-jobs ${CMAKE_CROSSCOMPILING_EMULATOR}
                     $<TARGET_FILE:lister>)
    set_tests_properties(lister.same_json_as_native PROPERTIES LABELS unit)
  endif()

  if(NOT HARBOVALE_SANITIZED)
    add_test(NAME locale.posix COMMAND bash ${PROJECT_SOURCE_DIR}/tests/platform/locale-roundtrip.sh native)
    set_tests_properties(locale.posix PROPERTIES LABELS locale TIMEOUT 600)
  endif()
endif()

if(HARBOVALE_FUZZ AND TARGET Tokens_fuzz)
  file(GLOB fuzz_sources ${PROJECT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  foreach(source ${fuzz_sources})
    get_filename_component(target ${source} NAME_WE)
    # Half a minute each keeps the test command within its time; longer runs go outside it.
    add_test(NAME fuzz.${target}
             COMMAND bash ${PROJECT_SOURCE_DIR}/tests/fuzz/run.sh ${CMAKE_BINARY_DIR} 30 ${target})
    set_tests_properties(fuzz.${target} PROPERTIES LABELS fuzz TIMEOUT 300)
  endforeach()
endif()
