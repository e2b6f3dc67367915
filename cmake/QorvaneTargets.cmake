# Warnings on and clean for every target of the project.
function(qor_target_defaults target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
            -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wformat=2)
        if(QORVANE_FUZZ)
            # A fuzzing build is a tool, not the gate: the regular build keeps the tree clean.
        elseif(QORVANE_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            # The sanitizers' instrumentation misleads GCC's flow analysis into warnings about code
            # that is sound; they stay visible but do not fail the build.
            target_compile_options(${target} PRIVATE -Werror -Wno-error=maybe-uninitialized
                -Wno-error=uninitialized -Wno-error=stringop-overflow -Wno-error=stringop-overread
                -Wno-error=array-bounds -Wno-error=restrict -Wno-error=null-dereference
                -Wno-error=free-nonheap-object -Wno-error=use-after-free -Wno-error=dangling-pointer)
        else()
            target_compile_options(${target} PRIVATE -Werror)
        endif()
    endif()
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# qor_library(name SOURCES ... DEPENDS ...): a static library of the project.
function(qor_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    qor_target_defaults(${name})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# qor_test(name SOURCES ... DEPENDS ... [LABELS ...] [PROPERTIES name value ...] [EMULATOR program]):
# a GoogleTest program registered with ctest, each test with those properties; a cross-built one
# runs through EMULATOR instead of the toolchain's.
function(qor_test name)
    cmake_parse_arguments(ARG "" "EMULATOR" "SOURCES;DEPENDS;LABELS;PROPERTIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    qor_target_defaults(${name})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
    if(ARG_EMULATOR)
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${ARG_EMULATOR})
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}" ${ARG_PROPERTIES})
endfunction()

# qor_windows_program(target [CONSOLE] DESCRIPTION text LEVEL asInvoker|requireAdministrator):
# on Windows, the program's icon, version information and a manifest that asks for that execution
# level; without CONSOLE it is a program of the GUI subsystem, which opens no console window.
# Nothing on other systems.
function(qor_windows_program target)
    if(NOT WIN32)
        return()
    endif()
    cmake_parse_arguments(ARG "CONSOLE" "DESCRIPTION;LEVEL" "" ${ARGN})
    set(QOR_PROGRAM_NAME ${target})
    set(QOR_PROGRAM_DESCRIPTION ${ARG_DESCRIPTION})
    set(QOR_EXECUTION_LEVEL ${ARG_LEVEL})
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
    set(QOR_ICON ${PROJECT_SOURCE_DIR}/tools/win32/qorvane.ico)
    set(QOR_MANIFEST ${dir}/${target}.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/tools/win32/program.manifest.in ${QOR_MANIFEST} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/tools/win32/program.rc.in ${dir}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${dir}/${target}.rc)
    if(NOT ARG_CONSOLE)
        set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
    endif()
endfunction()
