# Installation (cmake --install) and the Debian package (cpack -G DEB).
#
# The program finds its resource files in "share/tessvane" beside the folder of its executable
# (src/ui/resources.cpp), so both folders are fixed here rather than taken from GNUInstallDirs.

set(TESSVANE_APP_ID "com.quorvin.Tessvane")
# The release date of PROJECT_VERSION, as the AppStream metainfo states it.
set(TESSVANE_RELEASE_DATE "2026-12-15")

install(TARGETS tessvane tessvane-batch RUNTIME DESTINATION bin)
foreach(name ${TESSVANE_RESOURCE_FILES})
  install(FILES "${CMAKE_BINARY_DIR}/${name}" DESTINATION share/tessvane)
endforeach()
foreach(size ${TESSVANE_ICON_SIZES})
  install(FILES "${TESSVANE_ICON_THEME_DIR}/${size}x${size}/apps/tessvane.png"
          DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES "${TESSVANE_BATCH_MAN_PAGE}" DESTINATION share/man/man1)
install(FILES "${TESSVANE_BATCH_MAN_PAGE_EN}" DESTINATION share/man/en/man1)
install(FILES "${TESSVANE_BATCH_COMPLETION}" DESTINATION share/bash-completion/completions)
install(FILES "${CMAKE_SOURCE_DIR}/packaging/${TESSVANE_APP_ID}.desktop"
        DESTINATION share/applications)

# The addresses go into XML text: an ampersand in a configured address must be escaped.
foreach(page TESSVANE_MAKER_URL TESSVANE_TICKET_PAGE TESSVANE_TIP_PAGE)
  string(REPLACE "&" "&amp;" ${page}_XML "${${page}}")
endforeach()
set(metainfo "${CMAKE_BINARY_DIR}/packaging/${TESSVANE_APP_ID}.metainfo.xml")
configure_file("${CMAKE_SOURCE_DIR}/packaging/${TESSVANE_APP_ID}.metainfo.xml.in" "${metainfo}"
               @ONLY)
install(FILES "${metainfo}" DESTINATION share/metainfo)

# ---- Debian package --------------------------------------------------------
string(REGEX REPLACE "^[a-zA-Z]+://(www\\.)?([^/:]+).*$" "\\2" tessvane_maker_host
       "${TESSVANE_MAKER_URL}")
set(TESSVANE_PACKAGE_MAINTAINER "Quorvin Software <support@${tessvane_maker_host}>" CACHE STRING
    "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME "tessvane")
set(CPACK_PACKAGE_VENDOR "Quorvin Software")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch converter of documents into long images")
# Lines of the long description as the control file wraps them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Tessvane renders the selected pages of every chosen document, stacks them"
  "top to bottom at one width with gaps and margins, and writes one tall PNG,"
  "JPEG or WebP image per document. It reads PDF, XPS, EPUB, FB2 and CBZ"
  "directly, typesets plain text, prints HTML through Chromium and converts"
  "Office documents with LibreOffice."
  ""
  "The package holds the window (tessvane) and the command-line tool"
  "(tessvane-batch).")
set(CPACK_PACKAGE_CONTACT "${TESSVANE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # tessvane_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TESSVANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TESSVANE_MAKER_URL}")
# The shared libraries the two programs link come from dpkg-shlibdeps (Qt, ICU, libjpeg,
# libwebp, zlib, SQLite, uchardet, libzip and MuPDF's own libraries: freetype, harfbuzz,
# jbig2dec, openjpeg, gumbo, mujs). Fonts: the typesetter's CJK fallback and Latin glyphs,
# found through fontconfig.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fontconfig, fonts-noto-cjk, fonts-dejavu-core, qttranslations5-l10n")
# The engines for HTML (a headless Chromium) and Office sources (LibreOffice): apt installs
# them with the package by default; without them PDF, e-book and text sources still convert
# and HTML and Office documents fail with a message naming the missing engine. LibreOffice's
# Python bridge lets one LibreOffice serve a whole batch; without it each document starts one.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "chromium, libreoffice-writer-nogui | libreoffice-writer, \
libreoffice-calc-nogui | libreoffice-calc, libreoffice-impress-nogui | libreoffice-impress, \
python3-uno")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fonts-urw-base35, fonts-wqy-microhei")
include(CPack)
