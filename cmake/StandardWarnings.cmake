# Warnings and sanitizers as interface targets: our own targets link them,
# GoogleTest does not.
add_library(lumafix_warnings INTERFACE)
target_compile_options(lumafix_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
if(LUMAFIX_WERROR)
  target_compile_options(lumafix_warnings INTERFACE -Werror)
endif()

add_library(lumafix_sanitizers INTERFACE)
if(LUMAFIX_SANITIZE)
  target_compile_options(lumafix_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(lumafix_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
