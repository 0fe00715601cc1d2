# The Linux build's optimised code is compiled for size. The program's own code pages count
# in its memory at the first menu: the kernel maps a file page already in the page cache
# with the others of its 64 KB window, so one function run at start maps the whole window
# around it, and smaller code spans fewer windows. Its own work at start is a few
# milliseconds at most, where -O2's speed does not show. The debug information stays.
add_compile_options($<$<CONFIG:RelWithDebInfo,Release>:-Os>)
