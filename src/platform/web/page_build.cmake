# Writes the page's program.js and sw.js from their sources with the hashes of the build:
# PROGRAM_BUILD of the program and its data files, PAGE_BUILD of everything the page serves.
#   cmake -DSOURCE=PAGE_SOURCES -DPAGE=PAGE_FOLDER -P page_build.cmake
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

hash_of(PROGRAM_BUILD ${PAGE}/rubavec.wasm ${PAGE}/rubavec.js ${PAGE}/FONTCS.EGA
    ${PAGE}/RUBAVEC.HLP)
file(GLOB icons ${PAGE}/icons/*.png)
list(SORT icons)
hash_of(PAGE_BUILD ${PAGE}/rubavec.wasm ${PAGE}/rubavec.js ${PAGE}/FONTCS.EGA ${PAGE}/RUBAVEC.HLP
    ${PAGE}/index.html ${PAGE}/page.js ${PAGE}/manifest.webmanifest ${SOURCE}/program.js
    ${SOURCE}/sw.js ${icons})
configure_file(${SOURCE}/program.js ${PAGE}/program.js @ONLY)
configure_file(${SOURCE}/sw.js ${PAGE}/sw.js @ONLY)
