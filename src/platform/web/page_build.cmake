# Writes the page's scripts beside the program: page.js, program.js and sw.js from their
# sources, the last two with the hashes of the build (PROGRAM_BUILD of the program and its data
# files, PAGE_BUILD of everything the page serves); with TERSER, the scripts and the program's
# rubavec.js minified.
#   cmake -DSOURCE=PAGE_SOURCES -DPAGE=PAGE_FOLDER [-DTERSER=terser] -P page_build.cmake
function(hash_of out)
    set(hashes "")
    foreach(file ${ARGN})
        file(SHA256 ${file} hash)
        string(APPEND hashes ${hash})
    endforeach()
    string(SHA256 all "${hashes}")
    string(SUBSTRING ${all} 0 16 all)
    set(${out} ${all} PARENT_SCOPE)
endfunction()

# Debian's terser finds its modules on the system's NODE_PATH.
if(NOT DEFINED ENV{NODE_PATH})
    set(ENV{NODE_PATH} /usr/share/nodejs)
endif()
function(minify file)
    if(NOT TERSER)
        return()
    endif()
    execute_process(COMMAND ${TERSER} ${file} --compress --mangle --ecma 2020 -o ${file}.min
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "terser could not minify ${file}")
    endif()
    file(RENAME ${file}.min ${file})
endfunction()

# rubavec.js as the linker wrote it is minified once; a minified one starts with this mark.
file(READ ${PAGE}/rubavec.js head LIMIT 64)
if(TERSER AND NOT head MATCHES "^// minified")
    minify(${PAGE}/rubavec.js)
    file(READ ${PAGE}/rubavec.js program)
    file(WRITE ${PAGE}/rubavec.js "// minified\n${program}")
endif()
configure_file(${SOURCE}/page.js ${PAGE}/page.js COPYONLY)
minify(${PAGE}/page.js)

hash_of(PROGRAM_BUILD ${PAGE}/rubavec.wasm ${PAGE}/rubavec.js ${PAGE}/FONTCS.EGA
    ${PAGE}/RUBAVEC.HLP)
file(GLOB icons ${PAGE}/icons/*.png)
list(SORT icons)
hash_of(PAGE_BUILD ${PAGE}/rubavec.wasm ${PAGE}/rubavec.js ${PAGE}/FONTCS.EGA ${PAGE}/RUBAVEC.HLP
    ${PAGE}/index.html ${PAGE}/page.js ${PAGE}/manifest.webmanifest ${SOURCE}/program.js
    ${SOURCE}/sw.js ${icons})
configure_file(${SOURCE}/program.js ${PAGE}/program.js @ONLY)
minify(${PAGE}/program.js)
configure_file(${SOURCE}/sw.js ${PAGE}/sw.js @ONLY)
