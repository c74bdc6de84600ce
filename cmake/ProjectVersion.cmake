# The one version of Gridmosa, read from the top-level project() line, for the
# builds that are projects of their own (Windows, the web page).
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../CMakeLists.txt versionLine
     REGEX "^project\\(Gridmosa VERSION [0-9.]+")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" GRIDMOSA_PROJECT_VERSION "${versionLine}")
