# Tests live beside the code as name_test.cpp and benchmarks as name_bench.cpp. Every folder
# that holds tests becomes one test program, so a folder's tests share one process start.

set(KIRT_PCH_HEADERS
  <QtCore/QDateTime> <QtCore/QHash> <QtCore/QJsonArray> <QtCore/QJsonObject>
  <QtCore/QJsonValue> <QtCore/QList> <QtCore/QString> <QtCore/QStringList>
  <optional> <functional> <memory> <vector>)

# kirt_add_folder_tests(<source root> <link targets...>)
function(kirt_add_folder_tests root)
  file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS "${root}/*_test.cpp")
  set(dirs "")
  foreach(src IN LISTS test_sources)
    get_filename_component(dir "${src}" DIRECTORY)
    list(APPEND dirs "${dir}")
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(dir IN LISTS dirs)
    file(GLOB dir_tests CONFIGURE_DEPENDS "${dir}/*_test.cpp")
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${dir}")
    string(REPLACE "/" "_" name "${rel}")
    set(target "test_${name}")
    add_executable(${target} ${dir_tests})
    target_link_libraries(${target} PRIVATE ${ARGN} kirt_testing)
    target_precompile_headers(${target} REUSE_FROM kirt_testing)
    # Views render on an X display of their own (Xvfb), where shader effects (blur, shadows,
    # masks) draw as on a desktop; everything else runs without a display.
    set(platform offscreen)
    if(rel MATCHES "(^|/)(components|pages)(/|$)")
      set(platform xcb)
    endif()
    # No session bus: no test reaches the secret service of the machine it runs on, and the
    # secret store takes its user-only files as it does on a desktop without one.
    set(env "TZ=Europe/Berlin" "QT_QPA_PLATFORM=${platform}" "LANG=C.UTF-8"
        "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/kirt-no-session-bus"
        "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/testing/lsan.supp:print_suppressions=0")
    if(platform STREQUAL "xcb")
      # The X keyboard library hands strndup names that are bounded but not terminated, which
      # the strict string check reports although strndup reads no further than the bound.
      list(APPEND env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0")
    endif()
    set(command ${target})
    if(platform STREQUAL "xcb")
      set(command "${CMAKE_SOURCE_DIR}/testing/own_display.sh" $<TARGET_FILE:${target}>)
    endif()
    # A folder named in KIRT_TEST_SHARDS_<name> runs as that many processes, each a share of
    # its tests (name_1, name_2, ...), so that its run is no longer the suite's longest.
    set(shards 1)
    if(DEFINED KIRT_TEST_SHARDS_${name})
      set(shards ${KIRT_TEST_SHARDS_${name}})
    endif()
    set(runs ${name})
    if(shards GREATER 1)
      set(runs "")
      foreach(index RANGE 1 ${shards})
        list(APPEND runs ${name}_${index})
      endforeach()
    endif()
    set(index 0)
    foreach(run IN LISTS runs)
      add_test(NAME ${run} COMMAND ${command})
      set(run_env ${env})
      if(shards GREATER 1)
        list(APPEND run_env "GTEST_TOTAL_SHARDS=${shards}" "GTEST_SHARD_INDEX=${index}")
      endif()
      # One program runs a whole folder's tests: on a loaded machine a large view folder takes
      # several minutes, which is slowness, not a hang.
      set_tests_properties(${run} PROPERTIES ENVIRONMENT "${run_env}" TIMEOUT 900)
      math(EXPR index "${index} + 1")
    endforeach()
  endforeach()
endfunction()

# kirt_add_benchmarks(<source root> <link targets...>): built, never run by CTest.
function(kirt_add_benchmarks root)
  file(GLOB_RECURSE bench_sources CONFIGURE_DEPENDS "${root}/*_bench.cpp")
  foreach(src IN LISTS bench_sources)
    get_filename_component(base "${src}" NAME_WE)
    add_executable(${base} "${src}")
    target_link_libraries(${base} PRIVATE ${ARGN} kirt_benchmark_main)
  endforeach()
endfunction()

# kirt_add_fuzz_targets(<source root> <link targets...>): every name_fuzz.cpp becomes the
# libFuzzer program fuzz_<name>; its seed corpus is the folder fuzz_corpus/<name> beside it.
function(kirt_add_fuzz_targets root)
  file(GLOB_RECURSE fuzz_sources CONFIGURE_DEPENDS "${root}/*_fuzz.cpp")
  foreach(src IN LISTS fuzz_sources)
    get_filename_component(base "${src}" NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name "${base}")
    add_executable(fuzz_${name} "${src}")
    target_link_libraries(fuzz_${name} PRIVATE ${ARGN})
    target_include_directories(fuzz_${name} PRIVATE "${PROJECT_SOURCE_DIR}")
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    get_filename_component(dir "${src}" DIRECTORY)
    set_property(GLOBAL APPEND PROPERTY KIRT_FUZZ_CORPORA "fuzz_${name}=${dir}/fuzz_corpus/${name}")
  endforeach()
endfunction()
