# How the camera stack installs. Each folder names what it ships with one call:
#
#   camerastack_install([TARGETS <target>...] [DESTINATION <dir>]
#                       [HELPERS <target>...]
#                       [HEADERS <include folder>]
#                       [MODELS <name> <folder>])
#
# TARGETS    shared libraries go to lib/ and get the stack's versioned soname (lib<name>.so.<major>,
#            pointing at lib<name>.so.<version>); programs go to bin/. DESTINATION (relative to the prefix)
#            puts them elsewhere instead, e.g. a plugin folder.
# HELPERS    programs that the libraries start themselves: lib/<project>/, where the libraries look for them
#            relative to their own file (CAMERASTACK_HELPER_FOLDER is that folder's name).
# HEADERS    the public headers under <include folder> (e.g. include/optiport/optiport.h) go to include/.
# MODELS     the model files (*.json) in <folder> go to share/<project>/models/<name>/.
#
# Every installed binary finds the stack's libraries through a run path relative to itself ($ORIGIN), so
# a prefix can be moved or unpacked anywhere and nothing installed names the prefix.
include_guard(GLOBAL)
include(GNUInstallDirs)

set(CAMERASTACK_SOVERSION ${PROJECT_VERSION_MAJOR})
set(CAMERASTACK_HELPER_FOLDER ${PROJECT_NAME})
set(CAMERASTACK_HELPER_DESTINATION ${CMAKE_INSTALL_LIBDIR}/${CAMERASTACK_HELPER_FOLDER})
set(CAMERASTACK_MODEL_DESTINATION ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME}/models)

# The run path from <destination> to the library folder, as "$ORIGIN/<relative path>".
function(camerastack_relative_run_path destination out)
    file(RELATIVE_PATH relative "/${destination}" "/${CMAKE_INSTALL_LIBDIR}")
    if(relative STREQUAL "")
        set(${out} "$ORIGIN" PARENT_SCOPE)
    else()
        set(${out} "$ORIGIN/${relative}" PARENT_SCOPE)
    endif()
endfunction()

function(camerastack_install_binaries destination)
    foreach(target IN LISTS ARGN)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "SHARED_LIBRARY")
            set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${CAMERASTACK_SOVERSION})
        endif()
        set(target_destination "${destination}")
        if(NOT target_destination)
            if(type STREQUAL "EXECUTABLE")
                set(target_destination ${CMAKE_INSTALL_BINDIR})
            else()
                set(target_destination ${CMAKE_INSTALL_LIBDIR})
            endif()
        endif()
        camerastack_relative_run_path(${target_destination} run_path)
        set_target_properties(${target} PROPERTIES INSTALL_RPATH "${run_path}")
        install(TARGETS ${target} RUNTIME DESTINATION ${target_destination} LIBRARY DESTINATION ${target_destination})
    endforeach()
endfunction()

function(camerastack_install)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "DESTINATION;HEADERS" "TARGETS;HELPERS;MODELS")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "camerastack_install: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()
    camerastack_install_binaries("${arg_DESTINATION}" ${arg_TARGETS})
    camerastack_install_binaries(${CAMERASTACK_HELPER_DESTINATION} ${arg_HELPERS})
    if(arg_HEADERS)
        install(DIRECTORY ${arg_HEADERS}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")
    endif()
    if(arg_MODELS)
        list(GET arg_MODELS 0 name)
        list(GET arg_MODELS 1 folder)
        install(DIRECTORY ${folder}/ DESTINATION ${CAMERASTACK_MODEL_DESTINATION}/${name}
            FILES_MATCHING PATTERN "*.json")
    endif()
endfunction()

# The SDK's descriptions for applications built against an installed Optiport: optiport.pc for
# pkg-config and the CMake package Optiport (find_package(Optiport), target Optiport::optiport). Both
# locate the prefix relative to where they are installed.
function(camerastack_install_sdk_description)
    include(CMakePackageConfigHelpers)
    set(package_destination ${CMAKE_INSTALL_LIBDIR}/cmake/Optiport)
    set(OPTIPORT_SONAME
        ${CMAKE_SHARED_LIBRARY_PREFIX}optiport${CMAKE_SHARED_LIBRARY_SUFFIX}.${CAMERASTACK_SOVERSION})
    configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/OptiportConfig.cmake.in
        ${PROJECT_BINARY_DIR}/sdk/OptiportConfig.cmake
        INSTALL_DESTINATION ${package_destination}
        PATH_VARS CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR)
    write_basic_package_version_file(${PROJECT_BINARY_DIR}/sdk/OptiportConfigVersion.cmake
        VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
    install(FILES ${PROJECT_BINARY_DIR}/sdk/OptiportConfig.cmake ${PROJECT_BINARY_DIR}/sdk/OptiportConfigVersion.cmake
        DESTINATION ${package_destination})

    file(RELATIVE_PATH OPTIPORT_PC_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
    string(REGEX REPLACE "/$" "" OPTIPORT_PC_PREFIX "${OPTIPORT_PC_PREFIX}")
    configure_file(${PROJECT_SOURCE_DIR}/cmake/optiport.pc.in ${PROJECT_BINARY_DIR}/sdk/optiport.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/sdk/optiport.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()
