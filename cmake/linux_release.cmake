# The Linux build's optimised code is compiled for size. The program's own code pages count
# in its memory at the first menu: the kernel maps a file page already in the page cache
# with the others of its 64 KB window, so one function run at start maps the whole window
# around it, and smaller code spans fewer windows. Its own work at start is a few
# milliseconds at most, where -O2's speed does not show. The debug information stays.
add_compile_options($<$<CONFIG:RelWithDebInfo,Release>:-Os>)

# Each function in a section of its own, so that the program's link can place the code that
# runs from the start to the first menu together (cmake/start_functions.txt, written by
# bench/start_functions.py): the windows of code that does not run then stay unmapped.
add_compile_options($<$<CONFIG:RelWithDebInfo,Release>:-ffunction-sections>)

# The program's own link: its start code placed together, its relocations packed.
function(koropon_link_program target)
  set(list ${CMAKE_SOURCE_DIR}/cmake/start_functions.txt)
  set(script ${CMAKE_BINARY_DIR}/start_functions.ld)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  file(STRINGS ${list} names REGEX "^\\.text\\.")
  # Added to the linker's own script: one output section before .text, in the same segment,
  # led by main and the static initialisers (.text.startup), which always run at start.
  set(body "SECTIONS\n{\n  .text.start :\n  {\n    *(.text.startup .text.startup.*)\n")
  foreach(name IN LISTS names)
    string(APPEND body "    *(\"${name}\")\n")
  endforeach()
  string(APPEND body "  }\n}\nINSERT BEFORE .text;\n")
  file(CONFIGURE OUTPUT ${script} CONTENT "${body}" @ONLY)
  target_link_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:LINKER:-T,${script}>)
  # The loader's table of the program's own pointers to adjust, packed into a bitmap: 8 KB
  # less of the file read at every start (glibc 2.36 and later reads it).
  target_link_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:LINKER:-z,pack-relative-relocs>)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()
