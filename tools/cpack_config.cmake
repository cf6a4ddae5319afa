# Read by CPack once per package kind (CPACK_PROJECT_CONFIG_FILE). The .deb
# puts the program into /opt/varno_w and what an administrator edits into
# /etc/varno_w (the components "program" and "debian" of CMakeLists.txt);
# the .tar.gz unpacks into one folder, varno_w-VERSION, that holds the
# program and its data side by side; the Windows .zip likewise
# (varno_w-VERSION-windows-x64). Each makes one package of its components.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /opt/varno_w)
  set(CPACK_COMPONENTS_ALL program debian)
elseif(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_PACKAGE_FILE_NAME "varno_w-${CPACK_PACKAGE_VERSION}-windows-x64")
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_PACKAGE_FILE_NAME "varno_w-${CPACK_PACKAGE_VERSION}")
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
