# Run by CPack after it laid out a package's files and before it packs them
# (CPACK_PRE_BUILD_SCRIPTS). A Debian package carries its copyright file and
# changelog in /usr/share/doc/PACKAGE; they belong to the .deb only, not to
# `cmake --install` or the .tar.gz. Its version has no Debian revision (the
# package is built from the source tree itself, a native package), so the
# changelog is changelog.gz.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
# One package of several components is laid out in a folder of its own.
set(root "${CPACK_TEMPORARY_DIRECTORY}")
if(EXISTS "${root}/ALL_COMPONENTS_IN_ONE")
  set(root "${root}/ALL_COMPONENTS_IN_ONE")
endif()
set(doc "${root}/usr/share/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}")
string(TIMESTAMP year "%Y" UTC)
file(WRITE "${doc}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: varno_w
Comment: Built from the varno_w source tree with CMake and CPack.
 The program is installed in /opt/varno_w with its site root and demo
 reports, its templates, reference lists and index page in /etc/varno_w.

Files: *
Copyright: ${year} the varno_w developers
License: unstated
 The source tree this package was built from states no licence terms.
 Ask its developers before passing the package on.

Files: etc/varno_w/varno_BASE/MAClist
Copyright: IEEE Registration Authority
License: unstated
 Derived from the IEEE registry of organisationally unique identifiers.
")
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${doc}/changelog"
"${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * varno_w ${CPACK_PACKAGE_VERSION}, packaged with CPack.

 -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}
")
execute_process(COMMAND gzip -9nf "${doc}/changelog" RESULT_VARIABLE gzipped)
if(NOT gzipped EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${doc}/changelog")
endif()
