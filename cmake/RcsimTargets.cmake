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
function(rcsim_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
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
function(rcsim_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} rcsim_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  rcsim_warnings(${name})
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "RCSIM_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()
