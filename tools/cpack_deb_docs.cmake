# Run by CPack after it laid out a package's files and before it packs them
# (CPACK_PRE_BUILD_SCRIPTS). A Debian package carries its copyright file and
# changelog in /usr/share/doc/PACKAGE; they belong to the .deb only, not to
# `cmake --install` or the .tar.gz.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(doc "${CPACK_TEMPORARY_DIRECTORY}/usr/share/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}")
file(WRITE "${doc}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: varno_w
Comment: Built from the varno_w source tree with CMake and CPack.
 The program is installed in /opt/varno_w with its templates, reference
 lists, site root and demo reports.

Files: *
Copyright: the varno_w developers
License: unstated
 The source tree this package was built from states no licence terms.
 Ask its developers before passing the package on.

Files: opt/varno_w/varno_BASE/MAClist
Copyright: IEEE Registration Authority
License: unstated
 Derived from the IEEE registry of organisationally unique identifiers.
")
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${doc}/changelog.Debian"
"${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * varno_w ${CPACK_PACKAGE_VERSION}, packaged with CPack.

 -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}
")
execute_process(COMMAND gzip -9nf "${doc}/changelog.Debian" RESULT_VARIABLE gzipped)
if(NOT gzipped EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${doc}/changelog.Debian")
endif()
