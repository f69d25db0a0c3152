# tb_web_page(<target>): links <target> as tilebloom.html + .js + .wasm + .data.
set(TB_WEB_FONT "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc" CACHE FILEPATH
    "The CJK-capable font packed into the page")
function(tb_web_page target)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME tilebloom SUFFIX ".html"
                                             LINK_DEPENDS "${PROJECT_SOURCE_DIR}/engine/web/page.js;${PROJECT_SOURCE_DIR}/engine/web/shell.html")
  target_link_options(${target} PRIVATE
    # The shell's HTML is copied as it is: emscripten 3.1.6 fails to minify it at -O1 and above.
    -sMINIFY_HTML=0
    # The frame loop waits for the browser's next frame without leaving (engine/web/app_loop_web.cpp).
    -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB -sTOTAL_STACK=1MB
    # The settings store lives in IndexedDB through IDBFS (engine/web/settings_web.cpp).
    -lidbfs.js -sFORCE_FILESYSTEM=1
    -sEXPORTED_RUNTIME_METHODS=callMain
    "SHELL:--shell-file ${PROJECT_SOURCE_DIR}/engine/web/shell.html"
    # Function names stay in the code: a crash report from a player names where it happened.
    --profiling-funcs
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/engine/web/page.js"
    # The game's data files and fonts are packed beside the page.
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets/config@/assets/config"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets/levels@/assets/levels"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets/localization@/assets/localization"
    # Debian's fonts-wqy-microhei, the face the desktop's fontconfig picks (engine/web/font_find_web.cpp).
    "SHELL:--preload-file ${TB_WEB_FONT}@/fonts/wqy-microhei.ttc")
endfunction()
