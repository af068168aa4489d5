# Makes <fuzzer/FuzzedDataProvider.h>, which ships with clang's runtime headers, usable by any
# compiler: the one header is copied into the build tree (the rest of clang's resource headers
# must not reach another compiler). Sets KESTROVA_FDP_INCLUDE_DIR, or leaves it empty if no
# clang is found. A clang resource directory may also be given as KESTROVA_CLANG_RESOURCE_DIR.
function(kestrova_find_clang_resource_dir out)
    if(KESTROVA_CLANG_RESOURCE_DIR)
        set(${out} "${KESTROVA_CLANG_RESOURCE_DIR}" PARENT_SCOPE)
        return()
    endif()
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        set(clang "${CMAKE_CXX_COMPILER}")
    else()
        find_program(KESTROVA_CLANG NAMES clang++ clang++-14 clang++-16 clang++-15 clang++-17 clang++-18 clang++-19)
        set(clang "${KESTROVA_CLANG}")
    endif()
    if(NOT clang)
        set(${out} "" PARENT_SCOPE)
        return()
    endif()
    execute_process(COMMAND "${clang}" -print-resource-dir OUTPUT_VARIABLE dir OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
        set(dir "")
    endif()
    set(${out} "${dir}" PARENT_SCOPE)
endfunction()

set(KESTROVA_FDP_INCLUDE_DIR "")
kestrova_find_clang_resource_dir(_kestrova_resource_dir)
if(_kestrova_resource_dir AND EXISTS "${_kestrova_resource_dir}/include/fuzzer/FuzzedDataProvider.h")
    set(KESTROVA_FDP_INCLUDE_DIR "${CMAKE_BINARY_DIR}/fuzzer-include")
    file(COPY "${_kestrova_resource_dir}/include/fuzzer/FuzzedDataProvider.h" DESTINATION "${KESTROVA_FDP_INCLUDE_DIR}/fuzzer")
endif()
