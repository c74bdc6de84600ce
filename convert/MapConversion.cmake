# The converter's work on one picture and the options that choose it, as one
# library: gridmosa-convert (convert/), the web page's batches (web/) and the
# tests link it.
find_package(PNG REQUIRED)
add_library(map_conversion STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ChoicesFromOptions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConvertOptions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileConversion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeyChoice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FramesAndTiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PreviewPng.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RowPipeline.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TileGrid.cpp
)
target_include_directories(map_conversion PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(map_conversion PUBLIC picture PNG::PNG)
