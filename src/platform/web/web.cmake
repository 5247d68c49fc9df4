# The browser build (emcmake cmake -B build-web): the page in build-web/page/, a folder of
# static files, and a headless program for node (build-web/rubavec-node.js) for measurements.
file(GLOB web_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/*.cpp)
add_library(rubavec_web STATIC ${web_sources})
target_link_libraries(rubavec_web PUBLIC rubavec_platform)

set(web_page ${CMAKE_BINARY_DIR}/page)
target_link_libraries(rubavec PRIVATE rubavec_web)
target_compile_definitions(rubavec PRIVATE RUBAVEC_HAVE_WEB=1)
# Calls that can reach a wait are made resumable (Asyncify), and every call through a pointer
# is taken as one that can. The C library's files, exit and calls from the page's script, and
# the C++ library's streams, strings and formatting never wait, though they call through
# pointers (to their own callbacks), so they are left as they are: that halves the program's
# size. A build with Asyncify's checks stops where a wait passes through one of them (test.sh
# runs the page's tests on it).
set(web_never_wait "std::__2::basic_*" "std::__2::ios_base*" "std::__2::locale*"
    "std::__2::ctype*" "std::__2::num_*" "std::__2::codecvt*" "std::__2::__stdoutbuf*"
    "std::__2::__stdinbuf*" "std::__2::money*" "std::__2::time_*" "std::__2::collate*"
    "std::__2::messages*" "std::__2::__num*" "std::__2::numpunct*" "std::__2::vector*"
    "std::__2::__vector_base*" "std::__2::__split_buffer*" "std::__2::allocator*"
    "std::__2::unique_ptr*" "std::__2::deque*" "std::__2::__deque_base*" "std::__2::__throw*"
    "std::__2::__shared_count*"
    "std::__2::__money*" "std::__2::ostreambuf_iterator*" "std::__2::from_chars*"
    "virtual*" "*printf*" "*scanf*" "__cxxabiv1*" "*__num_get_float*" "__dynamic_cast"
    "__fwritex" "fwrite" "out" "pad" "fclose" "fread" "fflush" "fseek" "__fseeko_unlocked"
    "getc" "ungetc" "__uflow" "__toread" "__shgetc" "__floatscan" "scanexp" "strtox*"
    "close_file" "__stdio_exit" "__funcs_on_exit" "__cxx_global_array_dtor*"
    "dynCall_*" "legalstub$dynCall_*" "*ConsoleBuffer*")
list(JOIN web_never_wait "\",\"" web_never_wait)
set(web_program_options -sASYNCIFY -sASYNCIFY_IMPORTS=["WebSleep"]
    "-sASYNCIFY_REMOVE=[\"${web_never_wait}\"]" -sMALLOC=emmalloc -sALLOW_MEMORY_GROWTH=1
    -sEXIT_RUNTIME=1)
# The page's program: the program's settings, and the runtime's files and calls that the page's
# script uses.
set(web_page_options ${web_program_options} -sFORCE_FILESYSTEM=1 -sENVIRONMENT=web
    -sEXPORTED_RUNTIME_METHODS=["FS","ccall"])
target_link_options(rubavec PRIVATE ${web_page_options})
set_target_properties(rubavec PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${web_page})

# The page's own files, the game's two data files and its icons go beside the program.
set(page_sources ${CMAKE_SOURCE_DIR}/src/platform/web/page)
set(page_outputs)
file(GLOB page_icons CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/icons/rubavec-*.png)
foreach(source ${page_sources}/index.html ${page_sources}/manifest.webmanifest ${CMAKE_SOURCE_DIR}/data/FONTCS.EGA
        ${CMAKE_SOURCE_DIR}/data/RUBAVEC.HLP ${page_icons})
    cmake_path(GET source FILENAME file)
    if(source IN_LIST page_icons)
        set(file icons/${file})
    endif()
    add_custom_command(OUTPUT ${web_page}/${file}
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${web_page}/${file}
        DEPENDS ${source})
    list(APPEND page_outputs ${web_page}/${file})
endforeach()
# The scripts are served minified by terser, where it is installed: a first visit fetches
# 43 KB less (page.js 22 KB to 9, program.js 15 to 6, rubavec.js 87 to 65).
find_program(RUBAVEC_TERSER terser)
# The files that name the build (program.js and the service worker) are written with hashes of
# what the page serves: a new build is a new cache, and a kept session of another program is
# not replayed.
add_custom_command(OUTPUT ${web_page}/program.js ${web_page}/sw.js ${web_page}/page.js
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${page_sources} -DPAGE=${web_page}
        -DTERSER=${RUBAVEC_TERSER} -P ${CMAKE_SOURCE_DIR}/src/platform/web/page_build.cmake
    DEPENDS rubavec ${page_outputs} ${page_sources}/program.js ${page_sources}/sw.js
        ${page_sources}/page.js ${CMAKE_SOURCE_DIR}/src/platform/web/page_build.cmake)
list(APPEND page_outputs ${web_page}/program.js ${web_page}/sw.js ${web_page}/page.js)
add_custom_target(web_page ALL DEPENDS ${page_outputs})

# The same program, built as the page's is, headless for node: it reads the real files of the
# working directory.
add_executable(rubavec-node src/main.cpp)
target_link_libraries(rubavec-node PRIVATE rubavec_game rubavec_web)
target_link_options(rubavec-node PRIVATE ${web_program_options} -sNODERAWFS=1 -sENVIRONMENT=node)
set_target_properties(rubavec-node PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The page with Asyncify's checks in its program (test.sh runs the page's tests on it): a wait
# that passes through a function left as it is stops the program at once, where the page's own
# build would go on wrong.
add_executable(rubavec-checked EXCLUDE_FROM_ALL src/main.cpp)
target_link_libraries(rubavec-checked PRIVATE rubavec_game rubavec_web)
target_compile_definitions(rubavec-checked PRIVATE RUBAVEC_HAVE_WEB=1)
target_link_options(rubavec-checked PRIVATE ${web_page_options}
    -sBINARYEN_EXTRA_PASSES=--pass-arg=asyncify-asserts)
set_target_properties(rubavec-checked PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/checked)
add_custom_target(web_checked_page
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${web_page} ${CMAKE_BINARY_DIR}/checked/page
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/checked/rubavec-checked.wasm
        ${CMAKE_BINARY_DIR}/checked/page/rubavec.wasm
    DEPENDS web_page rubavec-checked)
