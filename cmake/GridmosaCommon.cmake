# What the four builds of Gridmosa share (native, Windows, the web page and
# the fuzzers, each a project of its own): the language, the build type, the
# version and the warnings. Included right after project().
include(${CMAKE_CURRENT_LIST_DIR}/ProjectVersion.cmake)
get_filename_component(GRIDMOSA_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release)
endif()

# The window's title names major.minor, as it always has; --version, the
# package and the metadata name the whole version.
string(REGEX MATCH "^[0-9]+\\.[0-9]+" GRIDMOSA_SHORT_VERSION ${GRIDMOSA_PROJECT_VERSION})
add_compile_definitions(GRIDMOSA_VERSION="${GRIDMOSA_SHORT_VERSION}"
                        GRIDMOSA_FULL_VERSION="${GRIDMOSA_PROJECT_VERSION}")

# The warnings, for the project's own targets only (not GoogleTest's, which
# the Windows build compiles from source). CI makes them errors everywhere.
option(GRIDMOSA_WERROR "Treat compiler warnings as errors" OFF)
add_library(gridmosa_warnings INTERFACE)
target_compile_options(gridmosa_warnings INTERFACE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic $<$<BOOL:${GRIDMOSA_WERROR}>:-Werror>>)

# Gives every library and program defined in the project's own folders the
# warnings, but for those marked GRIDMOSA_FOREIGN (another project's sources
# built here): called once, at the end of the top-level CMakeLists.txt.
function(gridmosa_warn_own_targets)
    set(folders ${CMAKE_CURRENT_SOURCE_DIR})
    while(folders)
        list(POP_FRONT folders folder)
        get_property(inner DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
        list(APPEND folders ${inner})
        cmake_path(IS_PREFIX GRIDMOSA_SOURCE_ROOT ${folder} NORMALIZE own)
        if(NOT own)
            continue()
        endif()
        get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            get_target_property(foreign ${target} GRIDMOSA_FOREIGN)
            if(foreign)
                continue()
            endif()
            if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$")
                target_link_libraries(${target} PRIVATE gridmosa_warnings)
            endif()
        endforeach()
    endwhile()
endfunction()
