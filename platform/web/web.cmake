# The page: the demo and its image layer compiled to WebAssembly by Debian's
# emscripten (tools/web.sh configures it into build-web/). It asks the host
# nothing: zlib and libpng come from tools/web_libs.sh, built for wasm from
# Debian's source packages, and there is no pixman, no X11, no Wayland.
#   dorbo3.js       the whole run under node, on the real file system
#                   (node --no-experimental-fetch dorbo3.js, PTC_OPTIONS read)
#   site/           the page: index.html and what it loads, a static folder
#   the renderer's tests, run under node by ctest
set(DORBO3_WEB_LIBS ${PROJECT_BINARY_DIR}/libs CACHE PATH "zlib and libpng built for wasm (tools/web_libs.sh)")
if(NOT EXISTS ${DORBO3_WEB_LIBS}/lib/libpng16.a OR NOT EXISTS ${DORBO3_WEB_LIBS}/lib/libz.a)
  message(FATAL_ERROR "zlib and libpng for wasm are not in ${DORBO3_WEB_LIBS}: run tools/web_libs.sh first")
endif()
add_library(web_zlib STATIC IMPORTED)
set_target_properties(web_zlib PROPERTIES IMPORTED_LOCATION ${DORBO3_WEB_LIBS}/lib/libz.a)
add_library(web_png STATIC IMPORTED)
set_target_properties(web_png PROPERTIES IMPORTED_LOCATION ${DORBO3_WEB_LIBS}/lib/libpng16.a
  INTERFACE_INCLUDE_DIRECTORIES ${DORBO3_WEB_LIBS}/include INTERFACE_LINK_LIBRARIES web_zlib)

# Debian's emcc finds acorn only through NODE_PATH; node 20 runs emscripten
# 3.1.6's output only without its own fetch.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CROSSCOMPILING_EMULATOR node --no-experimental-fetch)

# SSE2 intrinsics become wasm SIMD through emscripten's headers, so the
# sprites are drawn by the SSE2 drawer. The error path is C++ exceptions.
add_compile_options(-msse2 -msimd128 -fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

set(platform_dir ${PROJECT_SOURCE_DIR}/platform)
# The console and what it is made of, without the native outputs and waits.
file(GLOB web_platform_sources CONFIGURE_DEPENDS ${platform_dir}/*.cpp ${platform_dir}/web/*.cpp)
list(REMOVE_ITEM web_platform_sources ${platform_dir}/display.cpp ${platform_dir}/sleep.cpp)
add_library(dorbo3_platform STATIC ${web_platform_sources}
  ${platform_dir}/pixels/convert.cpp ${platform_dir}/pixels/rows.cpp)
target_include_directories(dorbo3_platform PUBLIC ${platform_dir}/include PRIVATE ${platform_dir})
target_compile_definitions(dorbo3_platform PRIVATE DORBO3_WITHOUT_PIXMAN)
# Its huge-page helpers serve only glibc's heap, which a page does not have.
set_source_files_properties(${platform_dir}/pages.cpp PROPERTIES COMPILE_OPTIONS
  "-Wno-unused-const-variable;-Wno-unused-function")
target_link_libraries(dorbo3_platform PRIVATE web_png)

add_subdirectory(src)

# Waits go back to the browser (web/sleep.cpp) from inside the run: the
# run's stack is saved and restored around them. Every function that may be
# on the stack then is instrumented for it; those that never are (the image
# layer, zlib, the drawers, conversion, formatting) are left as they are,
# which keeps the page within its size (bench/web_budgets.sh). Linked for
# size: the code is compiled at -O3 all the same.
set(never_waiting png_* inflate* deflate* _tr_* zcalloc zcfree adler32* crc32* *affimg* *draw_rows*
  *convert_picture* *printf* fmt_fp pop_arg *build_assets*)
list(JOIN never_waiting "," never_waiting)
set(web_run_options -Oz -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 "-sASYNCIFY_REMOVE=[${never_waiting}]"
  -sEXIT_RUNTIME=1)

# Under node: the real file system, and PTC_OPTIONS from the environment.
target_link_options(dorbo3 PRIVATE ${web_run_options} -sENVIRONMENT=node -sNODERAWFS=1
  --pre-js ${platform_dir}/web/node_options.js)
set_target_properties(dorbo3 PROPERTIES LINK_DEPENDS ${platform_dir}/web/node_options.js)

# The page: its files are fetched into emscripten's memory file system
# before the run starts (web/page/page_files.js), one by one, so that a
# missing one is the program's own "File does not exist".
set(site ${PROJECT_BINARY_DIR}/site)
add_executable(dorbo3_page ${PROJECT_SOURCE_DIR}/src/main.cpp)
target_link_libraries(dorbo3_page PRIVATE dorbo3_demo)
target_link_options(dorbo3_page PRIVATE ${web_run_options} -sENVIRONMENT=web -sFORCE_FILESYSTEM=1
  --pre-js ${platform_dir}/web/page/page_files.js)
set_target_properties(dorbo3_page PROPERTIES OUTPUT_NAME dorbo3 RUNTIME_OUTPUT_DIRECTORY ${site}
  LINK_DEPENDS ${platform_dir}/web/page/page_files.js)
file(GLOB site_data CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/*)
set(site_copies)
foreach(source ${platform_dir}/web/page/index.html ${platform_dir}/web/page/page.js)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${site}/${name} COMMAND ${CMAKE_COMMAND} -E copy ${source} ${site}/${name}
    DEPENDS ${source})
  list(APPEND site_copies ${site}/${name})
endforeach()
set(data_names)
foreach(source ${site_data})
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${site}/data/${name} COMMAND ${CMAKE_COMMAND} -E copy ${source} ${site}/data/${name}
    DEPENDS ${source})
  list(APPEND site_copies ${site}/data/${name})
  list(APPEND data_names ${name})
endforeach()
# What page_files.js fetches: the names of data/, one a line.
list(JOIN data_names "\n" data_list)
file(GENERATE OUTPUT ${site}/data/files.txt CONTENT "${data_list}\n")
add_custom_target(site ALL DEPENDS dorbo3_page ${site_copies})

# The renderer's tests, every drawer against the reference, under node.
set(build_tests OFF)
if(DORBO3_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(${DORBO3_GTEST_SOURCE} googletest EXCLUDE_FROM_ALL)
  enable_testing()
  add_subdirectory(tests)
endif()
# The drawers' costs under node, against the native build's (bench/web_budgets.sh).
add_executable(render_path_timing ${PROJECT_SOURCE_DIR}/bench/render_path_timing.cpp)
target_link_libraries(render_path_timing PRIVATE dorbo3_raster)
target_link_options(render_path_timing PRIVATE -sENVIRONMENT=node -sNODERAWFS=1)
