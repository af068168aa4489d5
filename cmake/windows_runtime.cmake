# What Kestrova's Windows programs load besides themselves and Windows' own DLLs. The package
# installs it beside the programs (packaging/); the Windows tests copy it into the build tree,
# so that the programs there run as they are (tests/windows/).

set(KESTROVA_WINDOWS_QT_LIBRARIES Qt6::Core Qt6::Gui Qt6::Widgets)
# Looked for in platforms\ beside the program.
set(KESTROVA_WINDOWS_PLATFORM_PLUGIN Qt6::QWindowsIntegrationPlugin)
# Looked for in imageformats\ beside the program; reads Kestrova.ico, the window icon.
set(KESTROVA_WINDOWS_IMAGE_PLUGIN Qt6::QICOPlugin)

# MinGW's runtime DLLs, where the compiler finds them, copied without their debugging information
# (Debian's libstdc++-6.dll carries 20 MB of it). MSVC's runtime is installed by
# InstallRequiredSystemLibraries in packaging/.
set(KESTROVA_WINDOWS_COMPILER_RUNTIME "")
# The Debian packages that the MinGW runtime DLLs come from, each as "PACKAGE VERSION SOURCE
# SOURCE_VERSION", for the licences that the package carries (packaging/).
set(KESTROVA_WINDOWS_COMPILER_RUNTIME_PACKAGES "")
if(MINGW)
    foreach(dll IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
        execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${dll}
                        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
            message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} lies")
        endif()
        set(stripped "${PROJECT_BINARY_DIR}/compiler-runtime/${dll}")
        add_custom_command(OUTPUT "${stripped}"
                           COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/compiler-runtime"
                           COMMAND "${CMAKE_STRIP}" --strip-debug -o "${stripped}" "${path}"
                           DEPENDS "${path}" VERBATIM)
        list(APPEND KESTROVA_WINDOWS_COMPILER_RUNTIME "${stripped}")
        file(REAL_PATH "${path}" real_path)
        execute_process(COMMAND dpkg-query -S "${real_path}" OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE failed ERROR_QUIET)
        if(failed OR NOT owner MATCHES "^([^:, ]+)(:[a-z0-9]+)?: ")
            message(FATAL_ERROR "No Debian package holds ${path}, whose licence the Windows package must carry")
        endif()
        set(package "${CMAKE_MATCH_1}")
        execute_process(COMMAND dpkg-query -W -f=\${Version}\ \${source:Package}\ \${source:Version} "${package}"
                        OUTPUT_VARIABLE versions COMMAND_ERROR_IS_FATAL ANY)
        list(APPEND KESTROVA_WINDOWS_COMPILER_RUNTIME_PACKAGES "${package} ${versions}")
    endforeach()
    list(REMOVE_DUPLICATES KESTROVA_WINDOWS_COMPILER_RUNTIME_PACKAGES)
    add_custom_target(kestrova_compiler_runtime ALL DEPENDS ${KESTROVA_WINDOWS_COMPILER_RUNTIME})
endif()
