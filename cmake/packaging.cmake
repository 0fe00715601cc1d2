# What `cmake --install` puts where, and the packages CPack makes of it:
#   Linux build:   a .deb and a .tar.gz of the freedesktop layout below;
#   Windows build: a portable .zip (the .exe, お読み.txt and the licence in one folder).
# Packages land in <build>/packages:  cpack --config <build>/CPackConfig.cmake
#
# The Linux layout keeps the program and its readme together in lib/koropon-navi, since the
# program finds "このフォルダ" and "へるぷ" in the directory of its real executable; bin only
# holds a relative link to it, so the tree works under any prefix and unpacked anywhere.
# Every image the program shows is compiled into it; only the desktop's icons are files.

set(KOROPON_APP_ID io.github.koropon_navi)  # the desktop file's and the metainfo's name
set(koropon_packaging_out ${CMAKE_BINARY_DIR}/packaging)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE koropon_license)

if(WIN32)
  # Without a prefix of its own a cross build would "install" into the build machine's
  # /usr/local; by default the portable folder is made inside the build tree instead.
  if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX ${CMAKE_BINARY_DIR}/portable CACHE PATH "Install prefix" FORCE)
  endif()
  # Windows users open the licence with a double click: give it the .txt name and CRLF.
  string(REPLACE "\n" "\r\n" koropon_license_crlf "${koropon_license}")
  file(WRITE ${koropon_packaging_out}/LICENSE.txt.tmp "${koropon_license_crlf}")
  file(COPY_FILE ${koropon_packaging_out}/LICENSE.txt.tmp ${koropon_packaging_out}/LICENSE.txt
       ONLY_IF_DIFFERENT)

  install(TARGETS koropon-navi RUNTIME DESTINATION .)
  install(FILES $<TARGET_FILE_DIR:koropon-navi>/お読み.txt ${koropon_packaging_out}/LICENSE.txt
          DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME koropon-navi-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
else()
  set(koropon_lib_dir lib/koropon-navi)
  set(koropon_doc_dir share/doc/koropon-navi)

  # The link is made once in the build tree and installed as it stands (install keeps
  # symbolic links as links); it dangles there, as nothing sits in ../lib of the build tree.
  file(MAKE_DIRECTORY ${koropon_packaging_out}/bin)
  file(CREATE_LINK ../${koropon_lib_dir}/koropon-navi ${koropon_packaging_out}/bin/koropon-navi
       SYMBOLIC)

  # Debian's machine-readable copyright file names the licence for package tools; its
  # text is the LICENSE file, each line indented and empty lines written as " .".
  string(REGEX REPLACE "\n$" "" koropon_license_body "${koropon_license}")
  string(REPLACE "\n" "\n " koropon_license_body " ${koropon_license_body}")
  string(REPLACE "\n \n" "\n .\n" koropon_license_body "${koropon_license_body}")
  string(REPLACE "\n \n" "\n .\n" koropon_license_body "${koropon_license_body}")
  file(WRITE ${koropon_packaging_out}/copyright.tmp
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: koropon-navi
Upstream-Contact: ころぽんナビ developers <koropon@example.com>

Files: *
Copyright: 2026 ころぽんナビ developers
License: MIT
${koropon_license_body}
")
  file(COPY_FILE ${koropon_packaging_out}/copyright.tmp ${koropon_packaging_out}/copyright
       ONLY_IF_DIFFERENT)

  install(TARGETS koropon-navi RUNTIME DESTINATION ${koropon_lib_dir})
  install(FILES $<TARGET_FILE_DIR:koropon-navi>/お読み.txt DESTINATION ${koropon_lib_dir})
  install(FILES ${koropon_packaging_out}/bin/koropon-navi DESTINATION bin)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/${KOROPON_APP_ID}.desktop
          DESTINATION share/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/${KOROPON_APP_ID}.metainfo.xml
          DESTINATION share/metainfo)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/generated/hicolor/
          DESTINATION share/icons/hicolor)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${koropon_packaging_out}/copyright
          DESTINATION ${koropon_doc_dir})
  # The entry a user copies into ~/.config/autostart to start the program at login.
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/autostart/${KOROPON_APP_ID}.desktop
          DESTINATION share/koropon-navi/autostart)

  # The manual pages, English and Japanese, with the project version, compressed as
  # Debian keeps them (gzip without a name or a time in its header).
  foreach(_page man/koropon-navi.1 man/ja/koropon-navi.1)
    set(_source ${CMAKE_SOURCE_DIR}/packaging/${_page})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_source})
    cmake_path(GET _page PARENT_PATH _folder)
    file(READ ${_source} _text)
    string(REPLACE "@VERSION@" "${PROJECT_VERSION}" _text "${_text}")
    file(WRITE ${koropon_packaging_out}/${_page}.tmp "${_text}")
    file(COPY_FILE ${koropon_packaging_out}/${_page}.tmp ${koropon_packaging_out}/${_page}
         ONLY_IF_DIFFERENT)
    execute_process(COMMAND gzip -9nc ${koropon_packaging_out}/${_page}
                    OUTPUT_FILE ${koropon_packaging_out}/${_page}.gz COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "man/" "share/man/" _folder "${_folder}/")
    install(FILES ${koropon_packaging_out}/${_page}.gz DESTINATION ${_folder}man1)
  endforeach()

  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_PACKAGE_FILE_NAME koropon-navi-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
  # The Linux build carries its debugging information; the packages do not.
  set(CPACK_STRIP_FILES ON)

  set(CPACK_DEBIAN_PACKAGE_NAME koropon-navi)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Depends comes from the libraries the executable is linked with, and Qt's Japanese texts
  # for its dialogs (the folder picker).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-translations-l10n)
  # With no desktop recognised, folders and the readme are opened through xdg-open.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
endif()

set(CPACK_PACKAGE_NAME koropon-navi)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ころぽんナビ developers")
set(CPACK_PACKAGE_CONTACT "ころぽんナビ developers <koropon@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tray utility that opens often-used folders with one click")
# Debian's control file wants lines of under 80 characters: the breaks are kept.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "ころぽんナビ sits as one icon in the notification area. Its right button shows"
  "a menu of folders: the system's folders, documents, autostart, fonts, four folders"
  "of your own choosing, the program's own folder and the folder of a path copied to"
  "the clipboard. Its left button shows the settings: the custom folders, whether a"
  "chosen folder is opened and/or its full path copied, the readme. The interface"
  "is in Japanese; the settings live in one INI file."
  ""
  "Licence: MIT.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
# Packages go to the build tree, whatever directory cpack is started from.
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_THREADS 0)
# `package_source`: the sources alone, without build trees, caches or the repository.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME koropon-navi-${PROJECT_VERSION}-source)
string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" koropon_source_re "${CMAKE_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES "^${koropon_source_re}/(\\\\.git|\\\\.cache|build)/" "/__pycache__/")
include(CPack)
