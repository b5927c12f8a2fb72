# Helpers shared by the subsystem folders.

# prisk_sanitizer_flags(): the compile and link options of the checked builds,
# for every target defined after the call.
#  - PRISK_SANITIZE: AddressSanitizer (with LeakSanitizer) and
#    UndefinedBehaviorSanitizer; no report is recoverable, so the program
#    that triggers one ends with a failure and its test fails.
#  - PRISK_FUZZ (clang): the same, plus libFuzzer's coverage instrumentation;
#    the fuzz targets link libFuzzer itself (tests/fuzz).
function(prisk_sanitizer_flags)
  if(NOT PRISK_SANITIZE AND NOT PRISK_FUZZ)
    return()
  endif()
  if(PRISK_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "PRISK_FUZZ needs clang (e.g. CC=clang-14 CXX=clang++-14)")
  endif()
  # gcc leaves the conversion of an out-of-range floating value to an
  # integer out of "undefined"; clang has it in. Both check it here.
  set(_san -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
  set(_compile ${_san} -fno-omit-frame-pointer)
  if(PRISK_FUZZ)
    list(APPEND _compile -fsanitize=fuzzer-no-link)
  endif()
  add_compile_options(${_compile})
  add_link_options(${_san})
endfunction()

# prisk_core_library(NAME DEPS...): a static library from every .cpp directly in
# the calling folder (not its ui/ subfolder). No Qt may be linked here.
function(prisk_core_library name)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_src)
    add_library(${name} STATIC ${_src})
  else()
    add_library(${name} INTERFACE)
  endif()
  get_target_property(_type ${name} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
  else()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

# prisk_gtest(NAME DEPS...): one GoogleTest executable from every *_test.cpp
# directly in the calling folder.
function(prisk_gtest name)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src} ${PROJECT_SOURCE_DIR}/tests/common/environment_locale.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    PRISK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PRISK_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  add_test(NAME ${name} COMMAND ${name})
endfunction()

# prisk_qttests(DEPS...): one Qt Test executable per *_test.cpp directly in the
# calling folder, run on the offscreen platform.
function(prisk_qttests)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(_file ${_src})
    get_filename_component(_base ${_file} NAME_WE)
    set(_name qt_${_base})
    add_executable(${_name} ${_file})
    set_target_properties(${_name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${_name} PRIVATE ${ARGN} Qt6::Widgets Qt6::Test)
    target_compile_definitions(${_name} PRIVATE
      PRISK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      PRISK_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
    add_test(NAME ${_name} COMMAND ${_name})
    set_tests_properties(${_name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()
endfunction()

# prisk_ui_library(NAME FOLDER DEPS...): the windows of one subsystem (every
# .cpp/.hpp in FOLDER), Qt Widgets with moc and the shared resources.
function(prisk_ui_library name folder)
  file(GLOB _src CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.hpp)
  add_library(${name} STATIC ${_src})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN} Qt6::Widgets)
endfunction()
