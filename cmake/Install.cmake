# cmake --install: the program, its desktop entry and its icons where the desktop looks
# for them. The entry's id is the one the program announces (its desktop file name, the
# launcher count, the single-instance hand-over).
include(GNUInstallDirs)
set(KG_DESKTOP_ID org.kestrelgate.Kestrelgate)

install(TARGETS kestrelgate RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/pictures/IconApp_128.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps RENAME ${KG_DESKTOP_ID}.png)
install(FILES ${PROJECT_SOURCE_DIR}/resources/pictures/IconApp_1024.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/512x512@2/apps RENAME ${KG_DESKTOP_ID}.png)

# The entry starts the program by its installed path, which "cmake --install --prefix"
# decides only at install time (~/.local/bin is not always on the desktop's PATH).
install(CODE "
  include(\"${PROJECT_SOURCE_DIR}/cmake/DesktopExec.cmake\")
  kg_desktop_exec(\"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kestrelgate\" KG_EXEC KG_TRY_EXEC)
  configure_file(\"${PROJECT_SOURCE_DIR}/resources/desktop/${KG_DESKTOP_ID}.desktop.in\"
                 \"${PROJECT_BINARY_DIR}/install/${KG_DESKTOP_ID}.desktop\" @ONLY)
  file(INSTALL \"${PROJECT_BINARY_DIR}/install/${KG_DESKTOP_ID}.desktop\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
")
