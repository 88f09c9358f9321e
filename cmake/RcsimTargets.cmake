# Helpers shared by every target of the project.

if(RCSIM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(RCSIM_ASSERTS=1)
endif()

# Fuzz builds instrument every library for coverage.
if(RCSIM_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Warnings as errors on our own targets only.
# GCC 12 at -O3 (Release) reports -Wrestrict, -Wmaybe-uninitialized and the
# array-bounds and string-operation warnings inside the standard library's
# string, variant and vector code (known false positives of its optimiser);
# those are off there. Debug, sanitizer and clang builds keep them.
function(rcsim_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror
    "$<$<AND:$<CXX_COMPILER_ID:GNU>,$<CONFIG:Release>>:-Wno-restrict;-Wno-maybe-uninitialized;-Wno-array-bounds;-Wno-stringop-overflow;-Wno-stringop-overread>")
endfunction()

# One platform folder = one static library, linked into rcsim_platform.
function(rcsim_platform_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(rcsim_pf_${name} STATIC ${ARG_SOURCES})
  target_include_directories(rcsim_pf_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(rcsim_pf_${name} PUBLIC ${ARG_DEPS})
  rcsim_warnings(rcsim_pf_${name})
  target_link_libraries(rcsim_platform INTERFACE rcsim_pf_${name})
endfunction()

# One test executable per source folder, labelled by that folder.
# OPENS_GL_WINDOWS: the tests open off-screen GL windows, whose Mesa drivers
# keep allocations LeakSanitizer reports (from unloaded modules, so they cannot
# be suppressed by name); leak checks are off for that executable only.
function(rcsim_test name)
  cmake_parse_arguments(ARG "OPENS_GL_WINDOWS" "LABEL" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} rcsim_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  rcsim_warnings(${name})
  set(leak_option "")
  if(ARG_OPENS_GL_WINDOWS)
    set(leak_option ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=set:detect_leaks=0:abort_on_error=1")
  endif()
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "RCSIM_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${leak_option}
    DISCOVERY_TIMEOUT 60)
endfunction()
