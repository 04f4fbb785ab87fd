# Sanitizer builds (scripts/sanitize.sh) and fuzz targets (scripts/fuzz.sh, clang only).
# Set before any target, the shared precompiled header included: clang refuses a header
# built with other sanitizer flags than the source that uses it.
option(KG_SANITIZE "Build everything with AddressSanitizer and UBSan" OFF)
option(KG_FUZZ "Build the libFuzzer targets of tests/fuzz (clang; sanitizers on)" OFF)
if(KG_SANITIZE OR KG_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(KG_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# kg_add_library(<folder> SOURCES ... [LIBS ...])
# One static library per program folder, with precompiled Qt headers.
function(kg_add_library folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(target kg_${folder})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC kg_platform ${ARG_LIBS})
  kg_common_options(${target})
endfunction()

# One precompiled Qt header for every target: a copy per target would cost hundreds of
# megabytes each.
if(NOT TARGET kg_pch)
  file(WRITE ${CMAKE_BINARY_DIR}/kg_pch.cpp "")
  add_library(kg_pch OBJECT ${CMAKE_BINARY_DIR}/kg_pch.cpp)
  # Every target gets GMime's flags through the platform library (-pthread and a macro):
  # the header is built with them too, as clang refuses a header built with other ones.
  target_link_libraries(kg_pch PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets PkgConfig::GMIME)
  set_target_properties(kg_pch PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(kg_pch PRIVATE -Wall -Wextra -Wno-unused-parameter)
  target_compile_definitions(kg_pch PRIVATE _LARGEFILE64_SOURCE _REENTRANT)
  target_precompile_headers(kg_pch PRIVATE
    <QtCore/QtCore>
    <QtGui/QtGui>
    <QtWidgets/QtWidgets>)
endif()

function(kg_common_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_definitions(${target} PRIVATE _LARGEFILE64_SOURCE _REENTRANT)
  target_precompile_headers(${target} REUSE_FROM kg_pch)
endfunction()

# kg_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [ON_X_SERVER])
# A GoogleTest program started offscreen with its own temporary HOME; each test runs in
# its own process, so no state leaks from one test into the next. ON_X_SERVER: each runs
# on an X server of its own instead, for the keyboard of the desktop.
function(kg_add_test name)
  cmake_parse_arguments(ARG "ON_X_SERVER" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kg_test_support kg_program ${ARG_LIBS})
  kg_common_options(${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(props TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_ON_X_SERVER)
    set(props TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "KG_TEST_X_SERVER=1")
  endif()
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  # A case's name is the one its suite gives it, without the printed parameter.
  gtest_discover_tests(${name}
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()
