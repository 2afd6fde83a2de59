# Warnings and sanitizers for every target of the project.

add_compile_options(-Wall -Wextra)
if(ZELVANO_WERROR)
    add_compile_options(-Werror)
endif()

if(ZELVANO_ASAN_UBSAN)
    set(_zelvano_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_compile_options(${_zelvano_san})
    add_link_options(${_zelvano_san})
endif()

# Coverage feedback for libFuzzer in every object; only the fuzz targets
# link the fuzzer's own main.
if(ZELVANO_LIBFUZZER)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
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
