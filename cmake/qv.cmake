# Shared helpers for the folders' CMakeLists.

# qv_add_gtest(NAME SOURCES src... [LIBS lib...] [TIMEOUT s] [GUI] [ARGS arg...] [SHARDS n] [COST c])
# Builds one GoogleTest executable and registers it with ctest, run under Wine.
# GUI marks tests that open windows (label "window"). Under `wine-run
# --session` every entry runs in a Wine slot of its own (prefix copy, display,
# server), so window tests run side by side without taking each other's
# focus, registry or drives. ARGS go to the ctest entry (a --gtest_filter that
# leaves out what another entry runs). SHARDS splits a long program's tests
# over n entries NAME_1 .. NAME_n (GoogleTest's own sharding), which run side
# by side like any others. GoogleTest deals the tests round-robin by their place
# in the list that the filter leaves (suites in registration order, then tests;
# skipped tests count too): test i goes to shard i mod n, whatever it weighs. A
# long test therefore makes its shard long: split it into rows of its own (the
# rows of a parameterised test are consecutive, so they go to different shards),
# and choose n from the tests' times so that no shard is far longer than the
# others. ctest starts the entries of the highest COST first
# (a fresh build has no times of its own yet): an entry of half a minute or more
# on a machine that runs eight side by side names one, or it may start last and
# leave the run waiting on it.
# QV_NO_TESTS builds the programs and libraries only.
#
# An entry's time-out guards against a hang, never against slowness: on a
# machine that builds and tests side by side the entries run ten times slower
# than on an idle one. QV_TEST_TIMEOUT is every entry's, QV_LONG_TEST_TIMEOUT
# that of the entries that take minutes on an idle machine.
set(QV_TEST_TIMEOUT 900)
set(QV_LONG_TEST_TIMEOUT 1800)
function(qv_add_gtest name)
  if(QV_NO_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "GUI" "TIMEOUT;SHARDS;COST" "SOURCES;LIBS;ARGS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest_main)
  qv_test_code(${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${QV_TEST_TIMEOUT})
  endif()
  qv_add_test_shards(${name} "${T_SHARDS}" COMMAND ${name} --gtest_color=no ${T_ARGS})
  set_tests_properties(${${name}_TESTS} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_COST)
    set_tests_properties(${${name}_TESTS} PROPERTIES COST ${T_COST})
  endif()
  set_property(TEST ${${name}_TESTS} APPEND PROPERTY ENVIRONMENT
    "QV_BUILD_DIR=Z:${CMAKE_BINARY_DIR}" "QV_SCREENSHOT_DIR=Z:${QV_SCREENSHOT_DIR}")
  if(T_GUI)
    set_tests_properties(${${name}_TESTS} PROPERTIES LABELS window)
  endif()
  set(${name}_TESTS ${${name}_TESTS} PARENT_SCOPE)
endfunction()

# qv_test_code(TARGET...): the targets are test code, the test programs and
# what only they use. `make test` builds the 32-bit programs (the target
# qv_programs, every target of ours but these) and compiles the 32-bit test
# code for its warnings and errors only (tools/check-sources, with the list
# BUILD/test-targets.txt); `make build32` builds and links all of it.
function(qv_test_code)
  set_property(GLOBAL APPEND PROPERTY QV_TEST_TARGETS ${ARGN})
endfunction()

# The targets of the source folder DIR and the folders below it.
function(qv_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    qv_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Test code is compiled with less optimisation than the programs
# (QV_TEST_CODE_OPTIMIZE): its run time goes on Wine and the windows, and -O1
# takes about an eighth less processor time to compile the test code than -O2.
set(QV_TEST_CODE_OPTIMIZE -O1)

# Called once every folder is added: the target qv_programs and test-targets.txt;
# the test code's optimisation.
function(qv_add_programs_target)
  get_property(tests GLOBAL PROPERTY QV_TEST_TARGETS)
  qv_targets_below(${CMAKE_SOURCE_DIR} targets)
  set(programs)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(source_dir ${target} SOURCE_DIR)
    string(FIND "${source_dir}/" "${CMAKE_SOURCE_DIR}/" ours)
    if(NOT ours EQUAL 0 OR target IN_LIST tests OR NOT type MATCHES "EXECUTABLE|LIBRARY$" OR type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    list(APPEND programs ${target})
  endforeach()
  add_custom_target(qv_programs)
  add_dependencies(qv_programs ${programs})
  foreach(target ${tests})
    target_compile_options(${target} PRIVATE ${QV_TEST_CODE_OPTIMIZE})
  endforeach()
  list(JOIN tests "\n" lines)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/test-targets.txt CONTENT "${lines}\n")
endfunction()

# qv_add_test_shards(NAME SHARDS COMMAND cmd...): the ctest entry NAME, or for
# SHARDS above 1 the entries NAME_1 .. NAME_SHARDS, each running its share of
# the GoogleTest program's tests. NAME_TESTS (in the caller) lists the
# entries; add to their ENVIRONMENT with APPEND, so that the shard stays set.
function(qv_add_test_shards name shards)
  cmake_parse_arguments(S "" "" "COMMAND" ${ARGN})
  if(NOT shards OR shards LESS 2)
    add_test(NAME ${name} COMMAND ${S_COMMAND})
    set(${name}_TESTS ${name} PARENT_SCOPE)
    return()
  endif()
  set(entries)
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    add_test(NAME ${name}_${number} COMMAND ${S_COMMAND})
    set_property(TEST ${name}_${number} APPEND PROPERTY ENVIRONMENT
      "GTEST_TOTAL_SHARDS=${shards}" "GTEST_SHARD_INDEX=${index}")
    list(APPEND entries ${name}_${number})
  endforeach()
  set(${name}_TESTS ${entries} PARENT_SCOPE)
endfunction()

# Unity builds. Most of a translation unit's time here goes on windows.h, the
# class library's afxwin.h and gtest.h, which nearly every source includes, so
# each target's sources are compiled in batches of sixteen as one translation
# unit (QV_UNITY, on by default; batches of eight took a sixth more processor
# time for both forms, and larger ones leave the biggest test programs' batches
# the last to finish). A source file's anonymous namespace is then
# shared with the others of its batch: two sources of one target cannot have
# file-local helpers of the same name (share one from a header, or name each
# after what it does), and GCC warns about test fixtures declared in such a
# namespace, which it takes for a header's.
option(QV_UNITY "Compile each target's sources in batches" ON)
if(QV_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

# qv_separate_debug_info(TARGET)
# The program or library as it ships carries no debug information: after
# TARGET links, its DWARF sections move to TARGET's file name plus .debug,
# which the stripped file names (.gnu_debuglink) for a debugger. The symbol
# table stays. Wine reads a file with its debug sections noticeably slower (a
# start of the manager loads two of them). Call it before qv_stamp_trailer:
# the trailer follows the image, and stripping would drop it.
function(qv_separate_debug_info target)
  get_property(stamped TARGET ${target} PROPERTY QV_TRAILER_STAMPED)
  if(stamped)
    message(FATAL_ERROR "qv_separate_debug_info(${target}) comes after qv_stamp_trailer: the strip would drop the trailer")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug
            $<TARGET_FILE:${target}>
    COMMENT "Moving the debug information of ${target} beside it"
    VERBATIM)
endfunction()

# The identity stamped into the programs' executable trailers: the disks they
# handle (SCSI inquiry vendor and product) and the manager's preference
# defaults, in the order AlwaysOntop, ShortCut, Autorun, AutoStart.
set(QV_TRAILER_VENDOR "USB-DISK" CACHE STRING "Vendor identification in the programs' trailers (1 to 8 characters)")
set(QV_TRAILER_PRODUCT "QUARVEL_FLASHUSB" CACHE STRING "Product identification in the programs' trailers (1 to 16 characters)")
set(QV_TRAILER_PREFS "1010" CACHE STRING "Preference defaults in the manager's trailer (four characters 0 or 1)")

# qv_stamp_trailer(TARGET [PREFS])
# After TARGET links, trailerstamp (tools/trailerstamp) appends the identity
# above: 28 bytes with PREFS (the manager's layout), 24 bytes without (the
# log-in program's). A change of the identity relinks TARGET, so the trailer
# never goes stale.
function(qv_stamp_trailer target)
  cmake_parse_arguments(S "PREFS" "" "" ${ARGN})
  get_property(stamper GLOBAL PROPERTY QV_TRAILERSTAMP_COMMAND)
  if(NOT stamper)
    message(FATAL_ERROR "qv_stamp_trailer: trailerstamp is not defined (tools/trailerstamp)")
  endif()
  set(identity --vendor ${QV_TRAILER_VENDOR} --product ${QV_TRAILER_PRODUCT})
  if(S_PREFS)
    list(APPEND identity --prefs ${QV_TRAILER_PREFS})
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${stamper} $<TARGET_FILE:${target}> ${identity}
    COMMENT "Stamping the trailer of ${target}"
    VERBATIM)
  add_dependencies(${target} trailerstamp)
  set_property(TARGET ${target} PROPERTY QV_TRAILER_STAMPED TRUE)
  set(stamp ${CMAKE_BINARY_DIR}/trailer-identity/${target}.txt)
  file(CONFIGURE OUTPUT ${stamp} CONTENT "${identity}\n")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${stamp})
endfunction()
