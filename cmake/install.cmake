# What `cmake --install` lays out and CPack packs into a .deb. The program looks for its plug-ins in the folder
# "plugins" beside its executable, so both live in a folder of their own and bin/ holds a link.
include(GNUInstallDirs)

# Installing does not build the tests: build the program first (./run does).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(program_folder lib/corvane45)
install(TARGETS Corvane45 RUNTIME DESTINATION ${program_folder})
install(TARGETS cvn_sound cvn_elevation_readers cvn_rik_reader LIBRARY DESTINATION ${program_folder}/plugins)

file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
file(CREATE_LINK ../${program_folder}/Corvane45 ${PROJECT_BINARY_DIR}/packaging/corvane45 SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/packaging/corvane45 DESTINATION ${CMAKE_INSTALL_BINDIR})

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${packaging}/corvane45.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/corvane45.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${PROJECT_SOURCE_DIR}/resources/application/corvane45.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${packaging}/icons/corvane45-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME corvane45.png)
endforeach()
# The program needs access to Garmin receivers on USB; udev grants it.
install(FILES ${packaging}/udev/51-corvane45-garmin-usb.rules DESTINATION lib/udev/rules.d)

# Debian wants manual pages and the changelog compressed, without a time stamp.
find_program(GZIP gzip REQUIRED)
foreach(page corvane45.1 changelog)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/${page}.gz
        COMMAND ${GZIP} -9nc ${packaging}/${page} > ${PROJECT_BINARY_DIR}/packaging/${page}.gz
        DEPENDS ${packaging}/${page} VERBATIM)
    list(APPEND compressed_pages ${PROJECT_BINARY_DIR}/packaging/${page}.gz)
endforeach()
add_custom_target(packaging_pages ALL DEPENDS ${compressed_pages})
add_dependencies(Corvane45 packaging_pages)
install(FILES ${PROJECT_BINARY_DIR}/packaging/corvane45.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz ${packaging}/copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/corvane45)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane45)
set(CPACK_PACKAGE_VENDOR "The Corvane45 developers")
set(CPACK_PACKAGE_CONTACT "The Corvane45 developers <maintainers@users.noreply.c-seed-8a5e6d23.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "moving map for GPS receivers, with maps and nautical charts")
set(CPACK_PACKAGE_DESCRIPTION
    "Corvane45 shows the position of a GPS receiver on scanned maps, BSB and S-57
nautical charts, GeoTIFF images, Garmin IMG maps and its own map containers,
and keeps libraries of waypoints, routes and tracks. It follows the receiver,
logs the track, navigates to waypoints and along routes, raises anchor,
proximity and AIS collision alarms, shows GRIB weather, and exchanges data
with receivers and with GPX, KML and other files.
.
It is an aid to navigation and no substitute for official charts or a
lookout.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program loads or reads at run time that no library link names: Qt's window system and picture plug-ins,
# GDAL's tables for the plug-ins, fonts, the time zones, the MIME database and OpenGL for the 3D view.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-image-formats-plugins, gdal-data, fonts-dejavu-core, tzdata, shared-mime-info, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-core, qt6-translations-l10n, xdg-utils")
include(CPack)
