# The game for the browser: WebAssembly with Debian's emscripten, a JavaScript backend of our
# own (src/engine/web), and the sprite sheets drawn ahead of time by tazzle_web_sheets on the
# host, since cairo does not run here. scripts/web drives all of it.
#
# Out: tazzle.js + tazzle.wasm (the game), tazzle-bot.js + tazzle-bot.wasm (the same game with
# the bot, for ?autoplay=1), index.html, the sheets and the fonts, all in one folder to serve.

set(TAZZLE_WEB_SHEETS_DIR "" CACHE PATH "tazzle_web_sheets' output: the sheets and their regions")
set(TAZZLE_WEB_FONTS "" CACHE STRING "the WOFF2 font files to ship (bold first), ;-separated")
if(NOT EXISTS "${TAZZLE_WEB_SHEETS_DIR}/PreparedSheets.cpp")
  message(FATAL_ERROR "TAZZLE_WEB_SHEETS_DIR must hold tazzle_web_sheets' output (scripts/web makes it)")
endif()

# Single-header libraries come through a private folder: the host's /usr/include itself would
# shadow the compiler's own C and C++ headers.
set(web_include ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${web_include})
foreach(dir nlohmann stb)
  if(NOT EXISTS ${web_include}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${web_include}/${dir} SYMBOLIC)
  endif()
endforeach()

# Bytes are what a phone on a slow network waits for: the code is built for size, across all
# its files (a fifth fewer compressed bytes than -O3, with frames as quick as before).
add_compile_options(-Oz -flto)
add_link_options(-Oz -flto)

# The old `unix` macro, which emscripten defines even in strict C++, is a name in our code.
add_compile_options(-fno-exceptions -DJSON_NOEXCEPTION -Wno-deprecated-experimental-coroutine -Uunix)

# Everything but what only a desktop has: files and their lock, its network interfaces, SDL,
# cairo.
file(GLOB web_engine CONFIGURE_DEPENDS src/engine/*.cpp src/engine/web/*.cpp src/engine/headless/*.cpp)
list(FILTER web_engine EXCLUDE REGEX ".*/(DesktopPlatform|FileStorage)\\.cpp$")
file(GLOB_RECURSE web_game CONFIGURE_DEPENDS src/game/*.cpp)
file(GLOB web_content CONFIGURE_DEPENDS src/content/*.cpp)
list(APPEND web_content src/content/art/SkinPalette.cpp src/content/art/PreparedSkinSheet.cpp
     ${TAZZLE_WEB_SHEETS_DIR}/PreparedSheets.cpp)
add_library(tazzle_web_core STATIC ${web_engine} ${web_game} ${web_content} app/web/WebGame.cpp)
target_include_directories(tazzle_web_core PUBLIC src app)
target_include_directories(tazzle_web_core SYSTEM PUBLIC ${web_include} ${web_include}/stb)

set(web_js_library ${CMAKE_SOURCE_DIR}/src/engine/web/tazzle_backend.js)
set(web_link_options
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB
    -sTOTAL_STACK=1MB
    -sEXIT_RUNTIME=0
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free
    -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8
    --js-library ${web_js_library})

add_executable(tazzle app/web/WebMain.cpp)
target_link_libraries(tazzle PRIVATE tazzle_web_core)
target_include_directories(tazzle PRIVATE ${CMAKE_BINARY_DIR}/generated)
target_link_options(tazzle PRIVATE ${web_link_options})
set_target_properties(tazzle PROPERTIES SUFFIX ".js" LINK_DEPENDS ${web_js_library})

# The bot waits for the browser's next frame in the middle of its own loop: asyncify lets a C++
# call stack pause for a promise. It costs size and speed, so only this build has it.
set(bot_sources tools/AutoPlayer.cpp tools/MovePlanner.cpp tools/BoardInvariants.cpp app/FrameClock.cpp)
add_executable(tazzle-bot app/web/WebBotMain.cpp ${bot_sources})
target_include_directories(tazzle-bot PRIVATE tools)
target_link_libraries(tazzle-bot PRIVATE tazzle_web_core)
target_link_options(tazzle-bot PRIVATE ${web_link_options} -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536)
set_target_properties(tazzle-bot PROPERTIES SUFFIX ".js" LINK_DEPENDS ${web_js_library})

# The page and what it loads besides the code, gathered in one folder, from which MakeSite.mjs
# writes the site to serve.
set(web_out ${CMAKE_BINARY_DIR}/staging)
set(web_site ${CMAKE_BINARY_DIR}/site)
set(web_copies "")
function(web_copy source name)
  add_custom_command(OUTPUT ${web_out}/${name} COMMAND ${CMAKE_COMMAND} -E copy ${source} ${web_out}/${name}
                     DEPENDS ${source} VERBATIM)
  set(web_copies ${web_copies} ${web_out}/${name} PARENT_SCOPE)
endfunction()
# The sheets tazzle_web_sheets drew, and the screen heights they were drawn for: the page
# chooses among them before the game runs.
file(STRINGS ${TAZZLE_WEB_SHEETS_DIR}/sheets.txt web_sheet_lines)
set(web_sheets "")
set(TAZZLE_WEB_SHEET_HEIGHTS "")
foreach(line IN LISTS web_sheet_lines)
  if(line MATCHES "^heights ([0-9,]+)$")
    set(TAZZLE_WEB_SHEET_HEIGHTS ${CMAKE_MATCH_1})
  elseif(line MATCHES "^sheet-[0-9a-z-]+\\.webp$")
    list(APPEND web_sheets ${line})
  endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TAZZLE_WEB_SHEETS_DIR}/sheets.txt)
if(NOT web_sheets OR NOT TAZZLE_WEB_SHEET_HEIGHTS)
  message(FATAL_ERROR "${TAZZLE_WEB_SHEETS_DIR}/sheets.txt names no sheets (scripts/web makes it)")
endif()
configure_file(${CMAKE_SOURCE_DIR}/app/web/index.html ${CMAKE_BINARY_DIR}/generated/index.html @ONLY)
web_copy(${CMAKE_BINARY_DIR}/generated/index.html index.html)
web_copy(${CMAKE_SOURCE_DIR}/app/web/loader.js loader.js)
web_copy(${CMAKE_SOURCE_DIR}/app/web/manifest.json manifest.json)
# The installed app's icons, drawn on the host beside the sheets by the desktop's own icon tool.
foreach(icon icon-192 icon-512 icon-maskable-512)
  web_copy(${TAZZLE_WEB_SHEETS_DIR}/${icon}.png ${icon}.png)
endforeach()
foreach(sheet IN LISTS web_sheets)
  web_copy(${TAZZLE_WEB_SHEETS_DIR}/${sheet} ${sheet})
endforeach()
set(font_names bold regular)
foreach(font IN LISTS TAZZLE_WEB_FONTS)
  list(POP_FRONT font_names name)
  web_copy(${font} font-${name}.woff2)
endforeach()
foreach(target tazzle tazzle-bot)
  list(APPEND web_copies ${web_out}/${target}.js ${web_out}/${target}.wasm)
  add_custom_command(OUTPUT ${web_out}/${target}.js ${web_out}/${target}.wasm
                     COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE_DIR:${target}>/${target}.js
                             $<TARGET_FILE_DIR:${target}>/${target}.wasm ${web_out}/
                     DEPENDS ${target} VERBATIM)
endforeach()
# The site comes last, from the files gathered: hashed names, the page's table of them, and
# the service worker.
find_program(NODE_EXECUTABLE node REQUIRED)
set(web_names "")
foreach(file IN LISTS web_copies)
  get_filename_component(file_name ${file} NAME)
  list(APPEND web_names ${file_name})
endforeach()
add_custom_command(OUTPUT ${web_site}/index.html ${web_site}/sw.js
                   COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/app/web/MakeSite.mjs ${web_out} ${web_site}
                           ${CMAKE_SOURCE_DIR}/app/web/sw.js ${web_names}
                   DEPENDS ${web_copies} ${CMAKE_SOURCE_DIR}/app/web/sw.js ${CMAKE_SOURCE_DIR}/app/web/MakeSite.mjs
                   VERBATIM)
add_custom_target(site ALL DEPENDS ${web_copies} ${web_site}/index.html ${web_site}/sw.js)
