# The version of the project is the one of the latest entry of debian/changelog, which
# dpkg-buildpackage also reads: a release is made by adding an entry there, and nothing
# else names the version. The package's name is debian/control's, and its maintainer is
# debian/control's too; the changelog's latest entry and the copyright file name them
# again, so configuring fails when they disagree. Included before project(), which takes
# VRAX_VERSION.
set(_debian ${CMAKE_CURRENT_LIST_DIR}/../debian)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${_debian}/changelog ${_debian}/control ${_debian}/copyright)

# The first line: "SOURCE (VERSION) DISTRIBUTION; urgency=..."; the first line that
# starts with " -- ": " -- NAME <ADDRESS>  DATE".
file(STRINGS ${_debian}/changelog _changelog_head LIMIT_COUNT 1)
if(NOT _changelog_head MATCHES "^([a-z0-9][a-z0-9.+-]+) \\(([^) ]+)\\) ")
  message(FATAL_ERROR "debian/changelog: its first line names no package and version: ${_changelog_head}")
endif()
set(_changelog_source ${CMAKE_MATCH_1})
set(_debian_version ${CMAKE_MATCH_2})
file(STRINGS ${_debian}/changelog _changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- (.*>)  .*$" "\\1" _changelog_maintainer "${_changelog_trailer}")

# The upstream part of the Debian version: without an epoch and a Debian revision.
string(REGEX REPLACE "^[0-9]+:" "" VRAX_VERSION ${_debian_version})
string(REGEX REPLACE "-[^-]*$" "" VRAX_VERSION ${VRAX_VERSION})
if(NOT VRAX_VERSION MATCHES "^[0-9]+(\\.[0-9]+)*$")
  message(FATAL_ERROR "debian/changelog: version ${_debian_version} is not numbers separated by dots, which project() needs")
endif()

function(_vrax_field file field out)
  file(STRINGS ${file} _line REGEX "^${field}: " LIMIT_COUNT 1)
  string(REGEX REPLACE "^${field}: *" "" _line "${_line}")
  set(${out} "${_line}" PARENT_SCOPE)
endfunction()
_vrax_field(${_debian}/control Source _control_source)
_vrax_field(${_debian}/control Package _control_package)
_vrax_field(${_debian}/control Maintainer _control_maintainer)
_vrax_field(${_debian}/copyright Upstream-Name _copyright_name)
_vrax_field(${_debian}/copyright Upstream-Contact _copyright_contact)
foreach(_pair
    "debian/changelog's package;${_changelog_source}"
    "debian/control's binary package;${_control_package}"
    "debian/copyright's Upstream-Name;${_copyright_name}")
  list(GET _pair 0 _what)
  list(GET _pair 1 _value)
  if(NOT _value STREQUAL _control_source)
    message(FATAL_ERROR "${_what} is '${_value}', debian/control's Source is '${_control_source}'")
  endif()
endforeach()
foreach(_pair
    "the signature of debian/changelog's latest entry;${_changelog_maintainer}"
    "debian/copyright's Upstream-Contact;${_copyright_contact}")
  list(GET _pair 0 _what)
  list(GET _pair 1 _value)
  if(NOT _value STREQUAL _control_maintainer)
    message(FATAL_ERROR "${_what} is '${_value}', debian/control's Maintainer is '${_control_maintainer}'")
  endif()
endforeach()
set(VRAX_PACKAGE_NAME ${_control_package})
set(VRAX_DEBIAN_VERSION ${_debian_version})
