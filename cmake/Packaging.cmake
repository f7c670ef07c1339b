# Installation and the Debian package (make deb).
#
# The package is made by CPack's DEB generator from the install() rules below,
# not from a debian/ folder: the build stays described once, here, with no
# second packaging tree (rules, control, *.install) to keep in step with it.
include(GNUInstallDirs)

set(GILDORA_DIST_DIR ${PROJECT_SOURCE_DIR}/dist)
# the same folder modes whatever the builder's umask
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS gildora-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET gildora)
  install(TARGETS gildora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${GILDORA_DIST_DIR}/gildora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${GILDORA_DIST_DIR}/gildora.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# with a project page (GILDORA_HOMEPAGE) the metadata and the package name it
if(GILDORA_HOMEPAGE)
  file(READ ${GILDORA_DIST_DIR}/gildora.metainfo.xml GILDORA_METAINFO)
  string(REPLACE "&" "&amp;" GILDORA_HOMEPAGE_XML "${GILDORA_HOMEPAGE}")
  string(REPLACE "  <launchable " "  <url type=\"homepage\">${GILDORA_HOMEPAGE_XML}</url>\n  <launchable "
         GILDORA_METAINFO "${GILDORA_METAINFO}")
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/dist/gildora.metainfo.xml CONTENT "${GILDORA_METAINFO}" @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/dist/gildora.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${GILDORA_HOMEPAGE})
else()
  install(FILES ${GILDORA_DIST_DIR}/gildora.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# Debian wants manual pages and the changelog compressed, reproducibly (-n: no
# time stamp or name inside).
set(GILDORA_DIST_GZ)
foreach(source gildora.1 gildora-cli.1 changelog)
  set(target ${CMAKE_BINARY_DIR}/dist/${source}.gz)
  add_custom_command(OUTPUT ${target}
    COMMAND ${CMAKE_COMMAND} -E copy ${GILDORA_DIST_DIR}/${source} ${CMAKE_BINARY_DIR}/dist/${source}
    COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/dist/${source}
    DEPENDS ${GILDORA_DIST_DIR}/${source}
    VERBATIM)
  list(APPEND GILDORA_DIST_GZ ${target})
endforeach()
add_custom_target(gildora_dist ALL DEPENDS ${GILDORA_DIST_GZ})
install(FILES ${CMAKE_BINARY_DIR}/dist/gildora.1.gz ${CMAKE_BINARY_DIR}/dist/gildora-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/dist/changelog.gz ${GILDORA_DIST_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/gildora)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gildora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Gildora-Entwickler")
set(CPACK_PACKAGE_CONTACT "Gildora-Entwickler <maintainers@users.noreply.c-seed-9bb0a89d.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack indents the lines after the synopsis and turns the empty one into " ."
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "club management: members, contributions, cash book, SEPA
Gildora keeps a club's member register with contribution classes and paid
contributions, its cash book with stock accounts and year closing, and
makes SEPA direct-debit files for the bank. It prints member lists, labels,
booking lists, letters and donation receipts, sends an e-mail newsletter,
exports to CSV, HTML and Excel and imports members from text, Excel and
Access files. All its texts are German.

gildora-cli does the same tasks without windows.")
# The libraries the programs link to come from dpkg-shlibdeps. What Qt loads at
# run time: the platform plugins (offscreen and xcb) ship in libqt6gui6, which
# the programs link; the fonts the printed forms are measured with and the icon
# theme of the tool bar are added by hand, Qt's German dialog texts and xdg-open
# (handbook, saved files) recommended.
find_program(GILDORA_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(GILDORA_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # the libraries loaded on first use (src/CMakeLists.txt) are no link dpkg-shlibdeps sees
  string(CONCAT CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4, libgsf-1-114, libfreexl1, libmdb3, "
      "fonts-liberation, fontconfig, adwaita-icon-theme")
else()
  string(CONCAT CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6, libstdc++6, libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), "
      "libqt6printsupport6 (>= 6.4), libcurl4, libgsf-1-114, libfreexl1, libmdb3, "
      "fonts-liberation, fontconfig, adwaita-icon-theme")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
include(CPack)
