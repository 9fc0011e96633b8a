# The Debian package of the whole stack (libraries, helper, headers, SDK descriptions, programs, model
# files): `cpack -G DEB` in a build tree. It installs under /usr; the libraries it needs from the system
# are declared as dependencies by dpkg-shlibdeps from the binaries themselves.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Camera stack for industrial USB and IEEE 1394 cameras: the Optiport SDK, its libraries, tools and simulator")
set(CPACK_PACKAGE_DESCRIPTION "Linkwell (USB camera library), Optiport (camera API and SDK), Firewell (IEEE 1394 \
backend), the Serivox serial reader, the optiport-live and linkwell-list tools, and the camsim camera simulator \
with its model files.")
set(CPACK_PACKAGE_CONTACT "Camera stack developers <camerastack@localhost>" CACHE STRING
    "Maintainer named in the Debian package")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
