# Replays saved fuzz inputs in an ordinary build, without libFuzzer or clang: fuzz/regression/
# (every input that ever found a fault) and the seed corpora, through the same fuzz target
# code, each target as one test. Included from tests/CMakeLists.txt.
set(KESTROVA_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
include(${KESTROVA_FUZZ_DIR}/fuzzed_data_provider.cmake)
# The fuzz model lower-cases with ICU, apart from the engine; the Windows build has no ICU, and
# its engine is checked under Wine by the unit and golden tests.
if(WIN32)
    return()
endif()
find_package(ICU REQUIRED COMPONENTS uc)

function(kestrova_add_fuzz_replay target)
    add_executable(${target}_replay ${KESTROVA_FUZZ_DIR}/${target}.cpp ${KESTROVA_FUZZ_DIR}/replay_main.cpp
                                    ${KESTROVA_FUZZ_DIR}/invariants.h)
    target_link_libraries(${target}_replay PRIVATE Kestrova::metadata Qt6::Core ICU::uc
                                                   kestrova_warnings kestrova_sanitizers)
    set(inputs "")
    foreach(dir IN LISTS ARGN)
        if(IS_DIRECTORY ${KESTROVA_FUZZ_DIR}/${dir})
            list(APPEND inputs ${KESTROVA_FUZZ_DIR}/${dir})
        endif()
    endforeach()
    add_test(NAME ${target}_replay COMMAND ${target}_replay ${inputs})
endfunction()

kestrova_add_fuzz_replay(fuzz_reply regression/reply corpus/reply)

# The structured target reads its bytes through <fuzzer/FuzzedDataProvider.h>, which comes with clang.
if(KESTROVA_FDP_INCLUDE_DIR)
    kestrova_add_fuzz_replay(fuzz_metadata regression/metadata corpus/metadata)
    target_include_directories(fuzz_metadata_replay SYSTEM PRIVATE ${KESTROVA_FDP_INCLUDE_DIR})
else()
    message(WARNING "fuzz_metadata_replay left out: <fuzzer/FuzzedDataProvider.h> not found (install clang)")
endif()
