# The include root of a source folder: a folder of the build tree that holds, under the source
# folder's own path, a link to each of its headers and nothing else. A target that includes
# "saver/settings/SettingsRecord.h" compiles only when it is in saver/settings or links the library
# there, so that an include from a layer the target does not link fails to build. Subfolders are
# other libraries and are not exposed; a header added to the folder is linked at the next build.
function(qor_folder_include_root folder out)
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${folder})
    if(path STREQUAL "" OR path MATCHES "^\\.\\.")
        message(FATAL_ERROR "qor_folder_include_root: ${folder} is not a folder of the project")
    endif()
    string(REPLACE "/" "." name "${path}")
    set(root ${PROJECT_BINARY_DIR}/include/${name})
    set(${out} ${root} PARENT_SCOPE)
    get_property(done GLOBAL PROPERTY QOR_INCLUDE_ROOT_${name})
    if(done)
        return()
    endif()
    set_property(GLOBAL PROPERTY QOR_INCLUDE_ROOT_${name} TRUE)
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${folder} ${folder}/*.h ${folder}/*.def)
    set(links ${root}/${path})
    file(MAKE_DIRECTORY ${links})
    file(GLOB existing RELATIVE ${links} ${links}/*)
    foreach(link IN LISTS existing)
        if(NOT link IN_LIST headers)
            file(REMOVE ${links}/${link})
        endif()
    endforeach()
    foreach(header IN LISTS headers)
        if(NOT IS_SYMLINK ${links}/${header})
            file(CREATE_LINK ${folder}/${header} ${links}/${header} SYMBOLIC)
        endif()
    endforeach()
endfunction()

# Warnings on and clean for every target of the project, and the headers of its folder (FOLDER,
# the current source folder unless given): public for a library, private for a program or with
# FOLDER_PRIVATE.
function(qor_target_defaults target)
    cmake_parse_arguments(ARG "FOLDER_PRIVATE" "FOLDER" "" ${ARGN})
    if(NOT ARG_FOLDER)
        set(ARG_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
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
    qor_folder_include_root(${ARG_FOLDER} root)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" OR ARG_FOLDER_PRIVATE)
        target_include_directories(${target} PRIVATE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()

# qor_use_headers(target library ...): the target compiles some of the libraries' sources itself
# (with flags of its own) and needs their headers without linking them.
function(qor_use_headers target)
    foreach(library IN LISTS ARGN)
        target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
endfunction()

# qor_library(name SOURCES ... DEPENDS ... [FOLDER dir] [FOLDER_PRIVATE]): a static library of the
# project, which exposes the headers of its folder (the current source folder unless FOLDER says
# otherwise) to what links it; with FOLDER_PRIVATE they serve its own sources only, as for a
# library that implements interfaces declared elsewhere in a folder of other libraries.
function(qor_library name)
    cmake_parse_arguments(ARG "FOLDER_PRIVATE" "FOLDER" "SOURCES;DEPENDS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    set(options)
    if(ARG_FOLDER)
        list(APPEND options FOLDER ${ARG_FOLDER})
    endif()
    if(ARG_FOLDER_PRIVATE)
        list(APPEND options FOLDER_PRIVATE)
    endif()
    qor_target_defaults(${name} ${options})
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

# qor_windows_program(target [CONSOLE] [COMMON_CONTROLS] DESCRIPTION text LEVEL asInvoker|requireAdministrator
#     [RESOURCES script.rc]): on Windows, the program's icon, version information and a manifest that
# asks for that execution level, and the program's own resource script when it has one; without
# CONSOLE it is a program of the GUI subsystem, which opens no console window. COMMON_CONTROLS asks
# for version 6 of the common controls (the shield on a button needs it). The file name in
# the version information follows the target's OUTPUT_NAME and SUFFIX. Nothing on other systems.
function(qor_windows_program target)
    if(NOT WIN32)
        return()
    endif()
    cmake_parse_arguments(ARG "CONSOLE;COMMON_CONTROLS" "DESCRIPTION;LEVEL;RESOURCES" "" ${ARGN})
    get_target_property(name ${target} OUTPUT_NAME)
    get_target_property(suffix ${target} SUFFIX)
    if(NOT name)
        set(name ${target})
    endif()
    if(NOT suffix)
        set(suffix .exe)
    endif()
    set(QOR_PROGRAM_NAME ${name})
    set(QOR_FILE_NAME ${name}${suffix})
    set(QOR_EXTRA_RESOURCES "")
    if(ARG_RESOURCES)
        set(QOR_EXTRA_RESOURCES "#include \"${ARG_RESOURCES}\"")
    endif()
    set(QOR_PROGRAM_DESCRIPTION ${ARG_DESCRIPTION})
    set(QOR_EXECUTION_LEVEL ${ARG_LEVEL})
    set(QOR_MANIFEST_DEPENDENCIES "")
    if(ARG_COMMON_CONTROLS)
        string(CONCAT QOR_MANIFEST_DEPENDENCIES "  <dependency><dependentAssembly><assemblyIdentity type=\"win32\" "
            "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\" processorArchitecture=\"x86\" "
            "publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/></dependentAssembly></dependency>")
    endif()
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

# qor_dialog_resources(target): the target's resource script may include the configuration's dialog
# resources (saver/resources/win32/Dialogs.rc), whose icon and picture files are named from the
# project's top folder. Nothing on other systems.
function(qor_dialog_resources target)
    if(NOT WIN32)
        return()
    endif()
    target_include_directories(${target} PRIVATE $<$<COMPILE_LANGUAGE:RC>:${PROJECT_SOURCE_DIR}>)
endfunction()
