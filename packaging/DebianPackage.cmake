# The Debian package that `cpack` (make package) builds from what `cmake --install` installs, under
# /usr. `apt install ./velmora_<version>_<arch>.deb` brings in the Qt libraries it names.

set(CPACK_GENERATOR DEB)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR Velmora)
set(CPACK_PACKAGE_CONTACT "Velmora developers <velmora@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "warps the depths of CNC G-code programs onto surfaces")
set(CPACK_PACKAGE_DESCRIPTION
  "Velmora takes a G-code program made for a flat workpiece and warps its depths so that the
cutter follows a surface: a dome, a rounded or bevelled edge, a frame, a tilted plane, or a scaled
and shifted Z. It comes as a desktop program (velmora) and a command-line tool (velmora-cli).")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# dpkg-shlibdeps names the libraries the programs link (Qt Widgets, Qt Charts, ...). Qt loads its
# platform plugins at run time, so nothing links them: without the plugins the window cannot open.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(VELMORA_BUILD_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
endif()
include(CPack)
