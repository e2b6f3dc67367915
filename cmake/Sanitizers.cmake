# Instrumentation for the whole tree: the sanitizers of the "sanitizers" preset, and the coverage
# that libFuzzer needs in every library a fuzzer links (scripts/fuzz).

set(QOR_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

if(QORVANE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "QORVANE_FUZZ needs clang (libFuzzer): configure with CXX=clang++")
    endif()
    add_compile_options(${QOR_SANITIZER_FLAGS} -fsanitize=fuzzer-no-link)
    add_link_options(${QOR_SANITIZER_FLAGS})
elseif(QORVANE_SANITIZE)
    add_compile_options(${QOR_SANITIZER_FLAGS})
    add_link_options(${QOR_SANITIZER_FLAGS})
endif()

if(QORVANE_FUZZ OR QORVANE_SANITIZE)
    # Leaks inside system libraries (caches that GLib, fontconfig and WebKit keep for the life of
    # the process) are not ours: they are suppressed by name, leak detection stays on.
    set(QOR_SANITIZER_ENVIRONMENT
        "ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/sanitizers/lsan.supp:print_suppressions=0"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()
