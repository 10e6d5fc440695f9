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
install(FILES ${MINDI_ASSETS_DIR}/ui/app_icon.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
  RENAME mindi.png)
