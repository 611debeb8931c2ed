# The package's own documentation: debian/copyright and the compressed debian/changelog
# go to share/doc/vrax on `cmake --install`. The Debian package (debian/, built by
# dpkg-buildpackage or `make deb`) switches this off: debhelper installs both files
# itself.
option(VRAX_INSTALL_DOCS "Install the copyright file and the changelog into ${VRAX_DOC_DIR}" ON)
set(_changelog_gz ${CMAKE_BINARY_DIR}/debian/changelog.gz)
# gzip -n keeps the file's name and time out of the compressed file.
add_custom_command(
  OUTPUT ${_changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/debian
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/debian/changelog > ${_changelog_gz}
  DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog
  COMMENT "Compressing the changelog")
add_custom_target(changelog ALL DEPENDS ${_changelog_gz})
if(VRAX_INSTALL_DOCS)
  install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${_changelog_gz} DESTINATION ${VRAX_DOC_DIR})
endif()
