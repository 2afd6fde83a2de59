# Warnings and sanitizers for every target of the project.

add_compile_options(-Wall -Wextra)
if(ZELVANO_WERROR)
    add_compile_options(-Werror)
endif()

if(ZELVANO_ASAN_UBSAN)
    set(_zelvano_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_compile_options(${_zelvano_san})
    add_link_options(${_zelvano_san})
    # gcc and clang tell an AddressSanitizer build apart differently; code
    # that must know asks for this one name.
    add_compile_definitions(ZELVANO_ADDRESS_SANITIZER)
endif()

# Coverage feedback for libFuzzer in every object; only the fuzz targets
# link the fuzzer's own main.
if(ZELVANO_LIBFUZZER)
    add_compile_options(-fsanitize=fuzzer-no-link)
    if(NOT ZELVANO_ASAN_UBSAN)
        add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
        add_link_options(-fsanitize=address,undefined)
        add_compile_definitions(ZELVANO_ADDRESS_SANITIZER)
    endif()
endif()

if(ZELVANO_TSAN)
    set(_zelvano_san -fsanitize=thread -fno-omit-frame-pointer)
    add_compile_options(${_zelvano_san})
    add_link_options(${_zelvano_san})
endif()

# Shared libraries export only what is marked for export.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# Marks a library of the program or the engine for a unity build when
# ZELVANO_UNITY_BUILD is on: its sources are compiled a few at a time in
# combined units, so the Qt headers they share are parsed once per unit.
function(zelvano_unity_build target)
    if(ZELVANO_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
endfunction()
