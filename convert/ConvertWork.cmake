# The converter's work on one picture and the options that choose it, as one
# library: gridmosa-convert (convert/), the web page's batches (web/) and the
# tests link it.
find_package(PNG REQUIRED)
add_library(convert_work STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ChoicesFromOptions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConvertOptions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileJobs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeyChoice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MapPieces.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PreviewPng.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RowPipeline.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TileGrid.cpp
)
target_include_directories(convert_work PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(convert_work PUBLIC picture PNG::PNG)
