# The manual pages, made from their scdoc sources in docs/, and the Debian package:
#   cmake --build build && (cd build && cpack -G DEB)   ->   pairsheet_VERSION_amd64.deb
find_program(PAIRSHEET_SCDOC scdoc REQUIRED)
set(PAIRSHEET_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(PAIRSHEET_MAN_PAGES)
foreach(page pairsheet pairsheet-match)
    set(source ${PROJECT_SOURCE_DIR}/docs/${page}.1.scd)
    set(output ${PAIRSHEET_MAN_DIR}/${page}.1)
    add_custom_command(OUTPUT ${output}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PAIRSHEET_MAN_DIR}
        COMMAND ${CMAKE_COMMAND} -DSCDOC=${PAIRSHEET_SCDOC} -DSOURCE=${source} -DOUTPUT=${output}
                -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
        DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
        COMMENT "Writing the manual page ${page}(1)"
        VERBATIM)
    list(APPEND PAIRSHEET_MAN_PAGES ${output}.gz)
endforeach()
add_custom_target(pairsheet-man-pages ALL DEPENDS ${PAIRSHEET_MAN_PAGES})
install(FILES ${PAIRSHEET_MAN_PAGES} DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pairsheet)
set(CPACK_PACKAGE_VENDOR Morvalent)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The programs go without their debugging sections, as Debian's own packages do.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Morvalent <pairsheet@morvalent.de>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.morvalent.de/pairsheet/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Zwei Tabellen zeilenweise abgleichen")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Zwei Tabellen zeilenweise abgleichen\n"
    "Pairsheet lädt zwei Tabellen (Excel, OpenDocument, CSV), paart jede Zeile der ersten\n"
    "mit jeder Zeile der zweiten, deren gewählte Spalte den Wert enthält, und speichert das\n"
    "Ergebnis als Arbeitsmappe. pairsheet-match tut dasselbe ohne Fenster.")
# The libraries the three programs link decide Depends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's texts are laid out for Liberation Sans; without it they fall back to another font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation2)
include(CPack)
