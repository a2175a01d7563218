# Installing and packaging: the help pages, the desktop entry, the icons and the licence beside
# the executable's own install rule, and a Debian package built by CPack.

# The pages carry the version: they are made from resources/ at configure time. Each has an
# English version, opened for the English face.
set(SORTENA_HELP_PAGE_NAMES Readme.htm help.htm Readme.en.htm help.en.htm)
set(SORTENA_HELP_PAGES)
foreach(page IN LISTS SORTENA_HELP_PAGE_NAMES)
  configure_file(${PROJECT_SOURCE_DIR}/resources/${page} ${PROJECT_BINARY_DIR}/help/${page} @ONLY)
  list(APPEND SORTENA_HELP_PAGES ${PROJECT_BINARY_DIR}/help/${page})
endforeach()
set(SORTENA_ICON_SIZES 16 32 48 256)

# The program looks for its pages beside itself first, so a build runs with its help.
add_custom_target(sortena_help_pages ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${SORTENA_HELP_PAGES} $<TARGET_FILE_DIR:sortena>
  DEPENDS ${SORTENA_HELP_PAGES}
  COMMENT "Copying the help pages beside the executable"
  VERBATIM)
add_dependencies(sortena sortena_help_pages)

# The icon is drawn by the same code that the about dialog shows, rendered once per size.
add_executable(sortena_make_icons
  ${PROJECT_SOURCE_DIR}/resources/icons/MakeIcons.cpp
  ${PROJECT_SOURCE_DIR}/src/app/AppIcon.cpp)
target_include_directories(sortena_make_icons PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(sortena_make_icons PRIVATE Qt6::Gui)
set(sortena_icon_dir ${PROJECT_BINARY_DIR}/icons)
set(sortena_icon_files)
foreach(size IN LISTS SORTENA_ICON_SIZES)
  list(APPEND sortena_icon_files ${sortena_icon_dir}/sortena-${size}.png)
endforeach()
add_custom_command(OUTPUT ${sortena_icon_files}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:sortena_make_icons> ${sortena_icon_dir} ${SORTENA_ICON_SIZES}
  DEPENDS sortena_make_icons
  COMMENT "Rendering the program's icon"
  VERBATIM)
add_custom_target(sortena_icons ALL DEPENDS ${sortena_icon_files})

# The help pages are the program's data: it opens them, so they stay where a system that leaves
# out /usr/share/doc (minimal and container images) keeps them. The documentation folder links
# to the two read-me pages.
install(FILES ${SORTENA_HELP_PAGES} DESTINATION ${CMAKE_INSTALL_DATADIR}/sortena)
file(RELATIVE_PATH sortena_data_from_doc ${CMAKE_INSTALL_FULL_DOCDIR} ${CMAKE_INSTALL_FULL_DATADIR}/sortena)
foreach(page IN ITEMS Readme.htm Readme.en.htm)
  install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\")
    file(CREATE_LINK ${sortena_data_from_doc}/${page} \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}/${page}\" SYMBOLIC)")
endforeach()
# One id for the menu entry and the software centre's entry, which a software centre matches.
install(FILES ${PROJECT_SOURCE_DIR}/resources/io.github.sortena.sortena.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# A list file opens from the file manager: its type, the desktop entry that takes it, the entry
# for software centres.
install(FILES ${PROJECT_SOURCE_DIR}/resources/sortena-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME sortena.xml)
configure_file(${PROJECT_SOURCE_DIR}/resources/sortena.metainfo.xml
               ${PROJECT_BINARY_DIR}/metainfo/io.github.sortena.sortena.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/metainfo/io.github.sortena.sortena.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# sortena-copy's completions, where Debian's bash, zsh and fish look for them.
install(FILES ${PROJECT_SOURCE_DIR}/resources/completion/sortena-copy.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME sortena-copy)
install(FILES ${PROJECT_SOURCE_DIR}/resources/completion/_sortena-copy
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${PROJECT_SOURCE_DIR}/resources/completion/sortena-copy.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

# Manual pages in English and Japanese, and the Debian changelog: made with the version, then
# compressed as Debian keeps them (gzip -9n: no name or time stamp inside).
find_program(SORTENA_GZIP gzip REQUIRED)
set(sortena_gz_files)
function(sortena_gzip_file source output)
  configure_file(${source} ${PROJECT_BINARY_DIR}/doc-src/${output} @ONLY)
  get_filename_component(dir ${PROJECT_BINARY_DIR}/doc/${output} DIRECTORY)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/doc/${output}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${SORTENA_GZIP} -9n -c ${PROJECT_BINARY_DIR}/doc-src/${output} > ${PROJECT_BINARY_DIR}/doc/${output}.gz
    DEPENDS ${PROJECT_BINARY_DIR}/doc-src/${output}
    VERBATIM)
  set(sortena_gz_files ${sortena_gz_files} ${PROJECT_BINARY_DIR}/doc/${output}.gz PARENT_SCOPE)
endfunction()
sortena_gzip_file(${PROJECT_SOURCE_DIR}/resources/man/sortena.1.in man/sortena.1)
sortena_gzip_file(${PROJECT_SOURCE_DIR}/resources/man/sortena-copy.1.in man/sortena-copy.1)
sortena_gzip_file(${PROJECT_SOURCE_DIR}/resources/man/ja/sortena.1.in man/ja/sortena.1)
sortena_gzip_file(${PROJECT_SOURCE_DIR}/resources/man/ja/sortena-copy.1.in man/ja/sortena-copy.1)
sortena_gzip_file(${PROJECT_SOURCE_DIR}/resources/debian/changelog.in changelog)
add_custom_target(sortena_docs ALL DEPENDS ${sortena_gz_files})
install(FILES ${PROJECT_BINARY_DIR}/doc/man/sortena.1.gz ${PROJECT_BINARY_DIR}/doc/man/sortena-copy.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/doc/man/ja/sortena.1.gz ${PROJECT_BINARY_DIR}/doc/man/ja/sortena-copy.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
foreach(size IN LISTS SORTENA_ICON_SIZES)
  install(FILES ${sortena_icon_dir}/sortena-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME sortena.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cpack --config CPackConfig.cmake in the build folder makes sortena_VERSION_ARCH.deb for /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sortena)
set(CPACK_PACKAGE_VENDOR "the sortena developers")
set(CPACK_PACKAGE_CONTACT "the sortena developers <maintainers@sortena.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "copies a hand-ordered list of files under numbered names")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "ソルテナ (sortena) collects files into a list that the user puts in order"
  "and tags with category codes, then copies them into one folder under names"
  "that carry a running number, so that the copies sort in exactly that order:"
  "for music players and photo frames that play files by name."
  "sortena-copy runs a list file's copy from a terminal or a script."
  "The user interface is in Japanese.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt and C++ libraries come from dpkg-shlibdeps; the windows need a Japanese face besides.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk | fonts-ipafont-gothic | fonts-vlgothic")
# Qt's Japanese texts for the stock buttons and file dialogs; xdg-open for the help pages and the
# output folder; libudev, which tells the file system of a stick mounted through FUSE (opened only
# then).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils, libudev1")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Two packages made from the same sources are the same bytes: every time stamp in them is the last
# commit's, unless the caller's SOURCE_DATE_EPOCH says otherwise.
find_package(Git QUIET)
set(SORTENA_SOURCE_DATE_EPOCH "")
if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE SORTENA_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_result ERROR_QUIET)
  if(NOT git_result EQUAL 0)
    set(SORTENA_SOURCE_DATE_EPOCH "")
  endif()
endif()
if(NOT SORTENA_SOURCE_DATE_EPOCH)
  # A tarball without history: the time of the top file of its sources.
  file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt SORTENA_SOURCE_DATE_EPOCH "%s" UTC)
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/CPackProject.cmake.in ${PROJECT_BINARY_DIR}/CPackProject.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProject.cmake)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/\\\\.cache/")
include(CPack)
