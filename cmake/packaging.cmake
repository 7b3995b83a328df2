# The Debian package. The programs and all that they load lie together in one private folder.

set(program_folder lib/karvo)
install(TARGETS karvo assistant karvo-alert qrscrn DESTINATION ${program_folder})
install(DIRECTORY models/ DESTINATION ${program_folder}
        FILES_MATCHING PATTERN *.xml PATTERN *.prototxt PATTERN *.model)
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/route_test.bin DESTINATION ${program_folder})

file(CREATE_LINK ../${program_folder}/karvo ${PROJECT_BINARY_DIR}/karvo SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/karvo DESTINATION bin)
install(FILES cmake/karvo.desktop DESTINATION share/applications)
install(FILES skin/logo.svg DESTINATION share/icons/hicolor/scalable/apps RENAME karvo.svg)
install(FILES README.md DESTINATION share/doc/karvo)
install(FILES models/README.md DESTINATION share/doc/karvo RENAME models.md)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The karvo developers")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Reads answer sheets from a scanner or a folder, and sends their images\nand results to a marking service.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What is loaded at run time, which no scan of the programs can see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "ca-certificates, fonts-noto-cjk, libqt6svg6, qt6-qpa-plugins, qt6-translations-l10n, xdg-utils")
include(CPack)
