# `cmake --install`: the game in bin/, its built assets in share/mindi/assets, a desktop entry
# and the icon where desktops look for them. The game finds its assets from bin/ by the same
# relative path, so an installed tree can be moved to another prefix.
include(GNUInstallDirs)
set(MINDI_INSTALL_ASSETS ${CMAKE_INSTALL_DATADIR}/mindi/assets)
if(IS_ABSOLUTE ${CMAKE_INSTALL_BINDIR} OR IS_ABSOLUTE ${MINDI_INSTALL_ASSETS})
  message(FATAL_ERROR "CMAKE_INSTALL_BINDIR and CMAKE_INSTALL_DATADIR must be relative to the prefix")
endif()
file(RELATIVE_PATH assets_from_bin /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${MINDI_INSTALL_ASSETS})
target_compile_definitions(mindi_app PRIVATE MINDI_INSTALLED_ASSETS="${assets_from_bin}")

install(TARGETS mindi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${MINDI_ASSETS_DIR}/ DESTINATION ${MINDI_INSTALL_ASSETS})
install(FILES dist/mindi.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES assets/ui/app_icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME mindi.svg)
# The game's pictures are BMP; the desktop's icon is a PNG of its own.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/mindi_icon.png
  COMMAND mindi_rasterise --png ${CMAKE_SOURCE_DIR}/assets/ui/app_icon.svg ${CMAKE_BINARY_DIR}/mindi_icon.png 256 256
  DEPENDS ${CMAKE_SOURCE_DIR}/assets/ui/app_icon.svg mindi_rasterise VERBATIM)
add_custom_target(mindi_icon ALL DEPENDS ${CMAKE_BINARY_DIR}/mindi_icon.png)
install(FILES ${CMAKE_BINARY_DIR}/mindi_icon.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
  RENAME mindi.png)
