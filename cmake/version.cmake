# The simulator's version, kept in the VERSION file at the top of the tree so
# that the Linux build and the wine runner's own project report the same one.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../VERSION HALVENOR_VERSION LIMIT_COUNT 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../VERSION)
